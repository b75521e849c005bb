// The user's locale, which decides whether the terminal is sent UTF-8.
#pragma once

#include <optional>
#include <string>

namespace host {

// Takes the character set (LC_CTYPE alone) of the locale that LC_ALL,
// LC_CTYPE or LANG names; every other category stays the C locale's.
// When that locale asks for UTF-8 but is not installed, calbrix falls back
// to ASCII look-alikes, and the result is a one-line warning saying so.
std::optional<std::string> take_user_locale();

}  // namespace host
