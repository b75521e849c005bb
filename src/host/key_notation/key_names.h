// The one key notation of calbrix: key scripts, --help, error messages and
// tests all name keys this way ("F1", "S-F1", "Enter", "a", "key:4A2D").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The BIOS key code of a key name, or nothing when the name is unknown.
// Single printable ASCII characters are the US PC keyboard's keys with their
// scan codes ("a" and "A" are two keys); "key:XXXX" is any code in
// hexadecimal. Longer names are read in any case ("f1", "s-f1", "ENTER").
std::optional<std::uint16_t> parse_key_name(std::string_view name);

// For a name that is not one: the key name it most likely meant (a
// misspelling by up to max_suggestion_distance letters, or another
// program's name such as "Return" or "Shift-F1"), or nothing.
inline constexpr std::size_t max_suggestion_distance = 2;
std::optional<std::string> nearest_key_name(std::string_view name);

// How many letters, inserted, removed or changed, make one name the other,
// without regard to case.
std::size_t name_distance(std::string_view a, std::string_view b);

// The name of a key code: the table name where one exists (F-keys with
// modifiers, Enter, Backspace, Esc, Tab, Space, printable characters with
// their own scan code), else "key:XXXX". parse_key_name(key_name(k)) == k.
std::string key_name(std::uint16_t key_code);

// The US keyboard's BIOS key code for a printable ASCII character or a
// control character (Enter 0Dh, Backspace 08h, Tab 09h, Esc 1Bh, Ctrl with
// a letter 01h-1Ah, Ctrl with 2 6 - [ \ ] for 00h and 1Bh-1Fh); nothing for
// other bytes. From the one table of key codes, pc/keyboard_codes.h.
std::optional<std::uint16_t> key_for_ascii(unsigned char ch);

}  // namespace host
