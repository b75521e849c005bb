// What terminals send for the keys of the PC keyboard, and the BIOS key codes
// they stand for: a control sequence read by its grammar (its parameters,
// final byte and modifier mask), with a short table for the forms that
// follow no rule, and the key of a single byte. The decoder cuts the
// sequences out of the bytes; terminfo's strings it looks up itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// A key's bytes as terminfo has them, and the key.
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

// The key that a whole control sequence stands for, whatever terminfo says;
// nothing where it is none. `sequence` is ESC, [ (CSI) or O (SS3), the
// parameter bytes, the intermediate bytes and the final byte, as the
// decoder cuts it out: the Linux console's ESC [ [ X holds one byte more,
// and rxvt's CSI n $ ends at its $. The forms: xterm's CSI 1 ; m X and
// CSI n ; m ~ (m is 1 + the modifier mask: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta);
// SS3 X, SS3 1 ; m X and Konsole's SS3 m X; the VT220 function and editing
// keys as CSI n ~, with rxvt's $ (Shift), ^ (Ctrl) and @ (Ctrl-Shift) in
// place of the ~; and from a short table, the Linux console's F1-F5,
// rxvt's modified arrows, the application keypad and Shift-Tab.
std::optional<std::uint16_t> key_for_control_sequence(std::string_view sequence,
                                                      TerminalFamily family);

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
