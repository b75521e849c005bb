// The texts the terminal front end shows around the PC's screen: the key bar
// on the first row below it, the terminal's title, the hint for a user who
// tries to leave the way other programs are left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The key bar in at most `columns` characters: as many of its parts as fit,
// in order, two blanks apart; empty when not even the first fits.
std::string key_bar_text(int columns);

// `text` cut to at most `columns` characters (UTF-8 counted by character):
// the start of `text` itself, no copy.
std::string_view fit_text(std::string_view text, int columns);

// The terminal's title while calbrix runs; `utf8` where the locale shows
// more than ASCII.
std::string window_title(bool utf8);

// The terminal's title while `context` is true (the companion's).
std::string context_title(std::string_view context, bool utf8);

// Said when the user types a key that leaves other programs.
std::string leave_hint(bool utf8);

// Ctrl-C, Ctrl-D, q and Q: keys that leave other programs, and do nothing
// here (the quit key is Shift-F1).
bool is_leave_attempt(std::uint16_t key_code);

}  // namespace host
