// The rules of UTF-8 that calbrix needs in several layers: how long a
// character is from its first byte, which bytes may follow, and how a code
// point is written. Header-only and constexpr: the PC's code page turns
// into it, and the front ends read and write it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::utf8 {

// The length of the character that `lead` starts (1 to 4), or 0 when it
// starts none: a continuation byte, C0h and C1h (only ever overlong), F5h
// and above (past U+10FFFF).
constexpr std::size_t length_of(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

constexpr bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// What may follow a lead byte: no overlong form, no surrogate, nothing past
// U+10FFFF.
constexpr bool second_byte_allowed(unsigned char lead, unsigned char second) {
  if (!is_continuation(second)) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

// A code point (up to U+10FFFF, no surrogate) as UTF-8.
struct Encoded {
  char bytes[4];
  std::uint8_t length;
};
constexpr Encoded encode(char32_t cp) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (cp < 0x80) return {{byte(cp), 0, 0, 0}, 1};
  if (cp < 0x800) return {{byte(0xC0 | (cp >> 6)), byte(0x80 | (cp & 0x3F)), 0, 0}, 2};
  if (cp < 0x10000) {
    return {{byte(0xE0 | (cp >> 12)), byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F)), 0},
            3};
  }
  return {{byte(0xF0 | (cp >> 18)), byte(0x80 | ((cp >> 12) & 0x3F)),
           byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F))},
          4};
}

}  // namespace pc::utf8
