/*
 * Turns the displayed page, the cursor, the beep count and, when given, the program's registers
 * into one of three written forms. append_snapshot picks the writer by format: the text and JSON
 * writers read the machine, while the register lines come from ProgramRegisters alone. The
 * snapshot writers add to the end of the caller's string and keep nothing between calls, so
 * successive snapshots can collect in one buffer. registers_to_copy is a separate entry that
 * shares the digit writer with the register lines.
 */
#include "host/snapshot.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/json_string.h"
#include "pc/cp437.h"

namespace host {

namespace {

constexpr int rows = pc::video::rows;
constexpr int columns = pc::video::columns;

// Numbers, each after its label, as a snapshot writes them.
struct NumberField {
  std::string_view label;
  std::uint64_t value;
};

// Each number follows its label, so punctuation after the last number is left to the caller. The
// 24 characters hold any 64-bit value (at most 20 digits), which is why the result's error code is
// not looked at.
void append_fields(std::string& out, std::initializer_list<NumberField> fields) {
  for (const NumberField& field : fields) {
    out += field.label;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, field.value);
    out.append(digits, result.ptr);
  }
}

// Inside the braces of a NumberField an int would be a narrowing conversion, which does not
// compile. The value must not be negative, or it wraps to a huge number.
std::uint64_t count(int value) {
  return static_cast<std::uint64_t>(value);
}

void append_text(const pc::Machine& machine, std::string& out) {
  const auto cells = machine.displayed_page();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      // A cell is two bytes, character then attribute: row 1, column 2 has its character at (80 +
      // 2) * 2 = 164 and its attribute at 165.
      out += pc::cp437_to_utf8(cells[static_cast<std::size_t>((row * columns + col) * 2)]);
    }
    out += '\n';
  }
  const pc::Machine::Cursor c = machine.cursor();
  append_fields(out, {{"@ cursor ", count(c.row)},
                      {",", count(c.col)},
                      {c.visible ? " visible shape " : " hidden shape ", count(c.start)},
                      {",", count(c.end)},
                      {" beeps ", machine.beep_count()}});
  out += '\n';
}

void append_registers(const ProgramRegisters& registers, std::string& out) {
  // Starts with a comma because it continues an object that already has members; append_json
  // closes that object.
  append_fields(out, {{",\"registers\":[", registers.registers[0]},
                      {",", registers.registers[1]},
                      {",", registers.registers[2]}});
  out += "],\"base\":";
  append_json_string(registers.base, TextEncoding::cp437, out);
  out += ",\"word\":";
  append_json_string(registers.word, TextEncoding::cp437, out);
  out += ",\"func\":";
  append_json_string(registers.func, TextEncoding::cp437, out);
  append_fields(out, {{",\"divisions_by_zero\":", registers.divisions_by_zero}});
}

// `value` in `base`, zero-filled to `width` digits.
void append_digits(std::uint32_t value, unsigned base, int width, std::string& out) {
  static constexpr char digits[] = "0123456789ABCDEF";
  char text[32];
  // Filled from the right, so 10 in base 2 at width 4 gives 1010. Digits beyond `width` are lost:
  // 32 bits need 8 in hexadecimal, 32 in binary and 11 in octal. `width` must not exceed the
  // buffer's 32.
  for (int i = width - 1; i >= 0; --i) {
    text[i] = digits[value % base];
    value /= base;
  }
  out.append(text, static_cast<std::size_t>(width));
}

// A text the program shows, its blanks at the ends left off.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // A blank or empty text has no first character to cut from, and substr would throw on npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void append_register_lines(const ProgramRegisters& registers, std::string& out) {
  for (int r = 0; r < 3; ++r) {
    const std::uint32_t value = registers.registers[r];
    out += 'R';
    out += static_cast<char>('1' + r);
    out += ' ';
    append_digits(value, 16, 8, out);
    out += ' ';
    append_digits(value, 2, 32, out);
    // The same bits read both ways: FFFFFFFF gives -1 and then 4294967295.
    out +=
        ' ' + std::to_string(static_cast<std::int32_t>(value)) + ' ' + std::to_string(value) + ' ';
    append_digits(value, 8, 11, out);
    out += '\n';
  }
  const auto field = [&out](const char* name, const std::string& text) {
    const std::string shown = trimmed(text);
    out += name;
    if (!shown.empty()) {
      out += ' ';
      for (const char c : shown) out += pc::cp437_to_utf8(static_cast<std::uint8_t>(c));
    }
    out += '\n';
  };
  field("BASE", registers.base);
  field("WORD", registers.word);
  field("FUNC", registers.func);
}

void append_json(const pc::Machine& machine, bool ended, const ProgramRegisters* registers,
                 std::string& out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const auto cells = machine.displayed_page();
  out += "{\"screen\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    char line[columns];
    for (int col = 0; col < columns; ++col) {
      // Raw bytes without a terminator: the row is passed on with its length, and
      // append_json_string does the encoding.
      line[col] = static_cast<char>(cells[static_cast<std::size_t>((row * columns + col) * 2)]);
    }
    append_json_string({line, sizeof line}, TextEncoding::cp437, out);
  }
  out += "],\"attr\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    out += '"';
    for (int col = 0; col < columns; ++col) {
      const std::uint8_t attr = cells[static_cast<std::size_t>((row * columns + col) * 2 + 1)];
      // High half first, so attribute 0x1F becomes "1F".
      out += hex[attr >> 4];
      out += hex[attr & 0xF];
    }
    out += '"';
  }
  const pc::Machine::Cursor c = machine.cursor();
  append_fields(out, {{"],\"cursor\":{\"row\":", count(c.row)},
                      {",\"col\":", count(c.col)},
                      {",\"start\":", count(c.start)},
                      {",\"end\":", count(c.end)}});
  out += c.visible ? ",\"visible\":true}" : ",\"visible\":false}";
  append_fields(out, {{",\"beeps\":", machine.beep_count()}});
  if (registers) append_registers(*registers, out);
  // The line end comes only here, which keeps a JSON snapshot on one line.
  out += ended ? ",\"ended\":true}\n" : ",\"ended\":false}\n";
}

}  // namespace

std::string registers_to_copy(const ProgramRegisters& registers) {
  std::string text;
  for (int r = 0; r < 3; ++r) {
    // Between lines only, so the copied text has no line end after R3.
    if (r > 0) text += '\n';
    text += 'R';
    text += static_cast<char>('1' + r);
    text += ' ';
    append_digits(registers.registers[r], 16, 8, text);
  }
  return text;
}

void append_snapshot(const pc::Machine& machine, SnapshotFormat format, bool ended,
                     const ProgramRegisters* registers, std::string& out) {
  // `ended` matters to the JSON form alone.
  switch (format) {
    case SnapshotFormat::json:
      append_json(machine, ended, registers, out);
      break;
    case SnapshotFormat::registers:
      if (registers) append_register_lines(*registers, out);
      break;
    case SnapshotFormat::text:
      append_text(machine, out);
      break;
  }
}

}  // namespace host
