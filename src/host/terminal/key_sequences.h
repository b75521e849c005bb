// What terminals send for the keys of the PC keyboard: byte sequences and the
// BIOS key codes they stand for. The table is data; the decoder only looks
// sequences up in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct KeySequence {
  std::string bytes;
  std::uint16_t key_code;
};

// The modifiers as xterm counts them: its parameter m is 1 + this sum.
namespace modifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned alt = 2;
inline constexpr unsigned ctrl = 4;
inline constexpr unsigned meta = 8;  // taken as Alt
}  // namespace modifier

// The PC's function keys F1-F12.
inline constexpr int pc_function_keys = 12;

// F1-F12 (number 1-12) with modifiers, as the PC BIOS reports them: one
// modifier only, Alt before Ctrl before Shift. F11 and F12 are keys of the
// enhanced keyboard, which interrupt 16h functions 00h and 01h discard.
std::uint16_t function_key(int number, unsigned modifiers);

// The code that Alt and the key which gives `key_code` give together, from
// the key table (Alt-F1 from F1 or Shift-F1, Alt-A 1E00h from a, Alt-1
// 7800h from 1 or !); nothing where the BIOS ignores that key with Alt. A
// code that no key gives comes back unchanged.
std::optional<std::uint16_t> with_alt(std::uint16_t key_code);

// What ESC [ 23~ to ESC [ 34~ (F11 to F20) are, the terminal type decides.
// On most terminals, as in xterm, they are F11, F12 and Shift-F1 to
// Shift-F8 (terminfo's convention: kf13 is Shift-F1). Where Shift-F1 to
// Shift-F10 send F11 to F20 (rxvt and urxvt, the Linux console's keymap,
// PuTTY), they are Shift-F1 to Shift-F10, and F11 and F12, which send the
// same bytes, are Shift-F1 and Shift-F2 there.
enum class TerminalFamily { standard, f11_is_shift_f1 };
TerminalFamily family_for_term(std::string_view term);

// Everything calbrix decodes whatever terminfo says: the xterm encoding, the
// older SS3 forms, rxvt, the Linux console, the application keypad, cursor
// and editing keys, and Shift-Tab.
std::vector<KeySequence> builtin_key_sequences(TerminalFamily family);

// The PC key that terminfo's function key kfN stands for by its convention
// (kf1-kf12 plain, kf13-24 Shift, kf25-36 Ctrl, kf37-48 Ctrl-Shift, kf49-60
// Alt, kf61-63 Alt-Shift).
std::optional<std::uint16_t> terminfo_function_key(int n);
inline constexpr int terminfo_function_keys = 63;  // kf1 to kf63

// One byte outside any escape sequence: printable characters with their US
// scan codes, the control characters as Ctrl with their key, DEL as
// Backspace, LF as Enter.
std::optional<std::uint16_t> key_for_byte(std::uint8_t byte);

}  // namespace host
