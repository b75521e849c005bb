#include "host/core/legend.h"

#include <cstdint>
#include <string_view>

#include "pc/cp437.h"

namespace host {

namespace {

// Where the window's texts stand (the window at column 34, its inside from
// column 35): the binary digits at 35-66, bit 31 first; hexadecimal at
// 70-77; signed, unsigned and octal decimal at 35, 51 and 67.
constexpr int binary_col = 35, hex_col = 70, signed_col = 35, unsigned_col = 51, octal_col = 67;

// A line of `text` placed at columns, as plain ASCII.
class Line {
 public:
  void put(int col, std::string_view text) {
    if (static_cast<int>(text_.size()) < col) text_.resize(static_cast<std::size_t>(col), ' ');
    text_.replace(static_cast<std::size_t>(col), text.size(), text);
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// A register's four bytes, the high one first, as the PC's characters
// (code page 437 glyphs; in ASCII, a dot for every byte beyond it),
// appended to `out`.
void append_bytes(std::string& out, std::uint32_t value, bool utf8) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<std::uint8_t>(value >> shift);
    if (utf8) {
      out += pc::cp437_to_utf8(byte);
    } else {
      out += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    }
  }
}

// The lines that name the columns: the same whatever the registers hold.
std::string bits_line() {
  Line bits;
  bits.put(0, "rows 1-3, R1 R2 R3:");
  bits.put(binary_col - 4, "BIN");
  for (const int bit : {31, 24, 16, 8, 0}) {
    bits.put(binary_col + 31 - bit, std::to_string(bit));
  }
  bits.put(hex_col, "HEX");
  return bits.take();
}

std::string decimal_line() {
  Line decimal;
  decimal.put(0, "rows 5-7, R1 R2 R3:");
  decimal.put(signed_col, "SDEC");
  decimal.put(unsigned_col, "UDEC");
  decimal.put(octal_col, "OCT");
  return decimal.take();
}

}  // namespace

std::vector<std::string> legend_lines(const ProgramRegisters& registers, bool utf8) {
  // Made once: a terminal asks for the legend at every change of a register.
  static const std::string bits = bits_line(), decimal = decimal_line();
  std::vector<std::string> lines;
  lines.reserve(legend_rows);
  lines.push_back(bits);
  lines.push_back(decimal);

  const std::string word = registers.word == "2" ? "2" : "1";
  lines.push_back("WORD #" + word + ": R" + word +
                  " is the current word; the next number and one-register keys go there");

  std::string& chars = lines.emplace_back("bytes as characters:");
  for (int r = 0; r < 3; ++r) {
    chars += "  R";
    chars += static_cast<char>('1' + r);
    chars += " [";
    append_bytes(chars, registers.registers[r], utf8);
    chars += ']';
  }
  return lines;
}

}  // namespace host
