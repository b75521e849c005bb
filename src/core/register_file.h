// The calculator's numeric state: four 32-bit registers, the current word,
// the entry base and the function label, with the five display texts of each
// register and the state commands that are not arithmetic.
#pragma once

#include <cstdint>

namespace core {

struct RegisterFile {
  std::int32_t registers[4];  // 0 is scratch for exchanges; 1, 2 operands; 3 results
  std::int16_t cur_word;      // 1 or 2
  std::int16_t base;          // 16, 10 or 8
  char base_text[3];          // "16", "10" or "08"
  char word_text[2];          // "1" or "2"
  char func_label[5];         // the last function's name, up to 4 characters
};

// Fixed-width, zero-filled texts in NUL-terminated slots.
struct RadixStrings {
  char dec_text[12];   // sign and 10 digits
  char udec_text[11];  // 10 digits
  char bin_text[33];   // 32 digits
  char oct_text[12];   // 11 digits
  char hex_text[9];    // 8 digits, upper case
};

extern RegisterFile register_file;
extern RadixStrings radix_strings[4];

// Rebuilds the five texts of register r.
void format_register(int r);
// Right-justifies text in a field of `width` characters, filling with '0'.
void zero_fill(char* text, int width);
// Base 16 -> 10 -> 8 -> 16.
void cycle_base();
// Current word 1 <-> 2.
void toggle_word();
// Exchanges registers a and b with their texts through register 0; beeps
// and changes nothing for equal or out-of-range numbers.
void exchange_registers(int a, int b);

// Back to the state at program start (for tests).
void reset_register_file();

}  // namespace core
