// Typing a number on the prompt line.
#pragma once

#include <cstdint>

namespace ui {

// Unsigned digits of base 16, 10, 8 or 2, at most `limit`; clamped to 32 bits.
std::uint32_t enter_number(const char* prompt, int base, int limit);
// Decimal with an optional leading minus; clamped to the signed 32-bit range.
std::int32_t enter_signed_number(const char* prompt);

// Whether the character is a digit of the base: 0-9, and A-F or a-f for the
// values above 9. The key loop opens entry by the same test.
bool is_digit_of_base(int ch, int base);

}  // namespace ui
