#include "core/register_file.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "console/keyboard.h"
#include "core/operations.h"

namespace core {

namespace {

constexpr RegisterFile start_state = {
    {0, 0, 0, 0}, 1, 16, "16", "1", "    ",
};

struct BaseStep {
  std::int16_t base;
  char text[3];
};
constexpr BaseStep base_cycle[] = {{16, "16"}, {10, "10"}, {8, "08"}};

constexpr int first_shown_register = 1;
constexpr int last_register = 3;
constexpr int scratch_register = 0;

constexpr int dec_width = 10;  // after the sign
constexpr int udec_width = 10;
constexpr int bin_width = 32;
constexpr int oct_width = 11;
constexpr int hex_width = 8;

constexpr char digit_chars[] = "0123456789ABCDEF";

// The digits of value in radix, most significant first, without leading
// zeros ("0" for zero), and a NUL after them. 32 binary digits is the most
// any value needs, so every slot holds the result. The radix is a constant,
// so that its divisions are made as multiplications and shifts.
template <std::uint32_t radix>
void write_digits(char* text, std::uint32_t value) {
  char reversed[32];
  int count = 0;
  do {
    reversed[count++] = digit_chars[value % radix];
    value /= radix;
  } while (value != 0);
  for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
  text[count] = '\0';
}

void set_label(const char* label) {
  std::strncpy(register_file.func_label, label, sizeof register_file.func_label);
}

// Texts of equal slots are copied whole, their NUL included.
template <std::size_t N>
void copy_text(char (&to)[N], const char (&from)[N]) {
  std::memcpy(to, from, N);
}

// The register's value and its texts, as they stand: no formatting.
void move_register(int to, int from) {
  register_file.registers[to] = register_file.registers[from];
  RadixStrings& dst = radix_strings[to];
  const RadixStrings& src = radix_strings[from];
  copy_text(dst.dec_text, src.dec_text);
  copy_text(dst.udec_text, src.udec_text);
  copy_text(dst.hex_text, src.hex_text);
  copy_text(dst.bin_text, src.bin_text);
  copy_text(dst.oct_text, src.oct_text);
}

bool is_exchangeable(int r) {
  return r >= first_shown_register && r <= last_register;
}

}  // namespace

RegisterFile register_file = start_state;
RadixStrings radix_strings[4] = {};

void format_register(int r) {
  // Only the four registers have texts; any other number would write past them.
  if (r < scratch_register || r > last_register) return;
  const auto value = static_cast<std::uint32_t>(register_file.registers[r]);
  RadixStrings& texts = radix_strings[r];

  // The magnitude of a negative value is taken unsigned, so 80000000h gives
  // 2147483648 without overflow.
  const bool negative = (value >> 31) != 0;
  texts.dec_text[0] = negative ? '-' : '+';
  write_digits<10>(texts.dec_text + 1, negative ? 0u - value : value);
  zero_fill(texts.dec_text + 1, dec_width);

  write_digits<10>(texts.udec_text, value);
  zero_fill(texts.udec_text, udec_width);
  write_digits<2>(texts.bin_text, value);
  zero_fill(texts.bin_text, bin_width);
  write_digits<8>(texts.oct_text, value);
  zero_fill(texts.oct_text, oct_width);
  write_digits<16>(texts.hex_text, value);
  zero_fill(texts.hex_text, hex_width);
}

void zero_fill(char* text, int width) {
  int length = 0;
  while (length < width && text[length] != '\0') ++length;
  if (length >= width) return;
  const int fill = width - length;
  std::memmove(text + fill, text, static_cast<std::size_t>(length));
  std::memset(text, '0', static_cast<std::size_t>(fill));
}

void cycle_base() {
  set_label("    ");
  // The base after the current one; a base outside the cycle starts it again at 16.
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(base_cycle); ++i) {
    if (base_cycle[i].base == register_file.base) next = (i + 1) % std::size(base_cycle);
  }
  register_file.base = base_cycle[next].base;
  copy_text(register_file.base_text, base_cycle[next].text);
}

void toggle_word() {
  set_label("   ");
  register_file.cur_word = register_file.cur_word == 1 ? 2 : 1;
  register_file.word_text[0] = register_file.cur_word == 1 ? '1' : '2';
  register_file.word_text[1] = '\0';
}

void exchange_registers(int a, int b) {
  if (a == b || !is_exchangeable(a) || !is_exchangeable(b)) {
    console::beep();
    return;
  }
  set_label("   ");
  move_register(scratch_register, a);
  move_register(a, b);
  move_register(b, scratch_register);
}

void reset_register_file() {
  register_file = start_state;
  std::memset(radix_strings, 0, sizeof radix_strings);
  divisions_by_zero = 0;
}

}  // namespace core
