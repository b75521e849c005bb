// Typing a number on the prompt line.
#pragma once

#include <cstdint>

namespace ui {

// Unsigned digits of base 16, 10, 8 or 2, at most `limit`; clamped to 32 bits.
std::uint32_t enter_number(const char* prompt, int base, int limit);
// Decimal with an optional leading minus; clamped to the signed 32-bit range.
std::int32_t enter_signed_number(const char* prompt);

}  // namespace ui
