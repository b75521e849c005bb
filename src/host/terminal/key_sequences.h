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

// F1-F10 (number 1-10) with modifiers, as the PC BIOS reports them: one
// modifier only, Alt before Ctrl before Shift.
std::uint16_t function_key(int number, unsigned modifiers);

// The key code of the PC key that Alt and `key_code` give together (Alt-F1
// from F1, Alt-A 1E00h from a); keys without an Alt form come back unchanged.
std::uint16_t with_alt(std::uint16_t key_code);

// Where rxvt and the Linux console disagree on ESC [ 23~ to ESC [ 34~, the
// terminal type decides: rxvt counts Shift-F1 as F11, the console's keymaps
// (and terminfo's convention) as F13.
enum class TerminalFamily { standard, rxvt };
TerminalFamily family_for_term(std::string_view term);

// Everything calbrix decodes whatever terminfo says: the xterm encoding, the
// older SS3 forms, rxvt, the Linux console, the application keypad, cursor
// and editing keys, and Shift-Tab.
std::vector<KeySequence> builtin_key_sequences(TerminalFamily family);

// The PC key that terminfo's function key kfN stands for by its convention
// (kf1-kf12 plain, kf13-24 Shift, kf25-36 Ctrl, kf37-48 Ctrl-Shift, kf49-60
// Alt, kf61-63 Alt-Shift); nothing for F11 and F12, which the PC's keyboard
// service does not report.
std::optional<std::uint16_t> terminfo_function_key(int n);
inline constexpr int terminfo_function_keys = 63;  // kf1 to kf63

// One byte outside any escape sequence: printable characters with their US
// scan codes, the control characters, DEL as Backspace, LF as Enter.
std::optional<std::uint16_t> key_for_byte(std::uint8_t byte);

}  // namespace host
