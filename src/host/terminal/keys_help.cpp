/*
 * Supplies the key list for --help as one fixed string, joined from adjacent literals, with no
 * state and no input from the key tables.
 */
#include "host/terminal/keys_help.h"

namespace host {

std::string terminal_keys_help() {
  // The text is written by hand, so a change to the escape delay's default or to a key must be
  // repeated here. The note on F12 follows from the f11_is_shift_f1 family: there ESC [ 24 ~ is
  // function number 12, past the 10 unshifted ones, so it decodes as Shift-F2 and cannot also mean
  // F12.
  return "Keys:\n"
         "  F1  Help    S-F1  Quit   A-F1  Mod    C-F1  show a key's code\n"
         "  F2  Base    S-F2  Seg    A-F2  RolB   C-F2  Peek at segment:offset\n"
         "  F3  Add     S-F3  Sub    A-F3  RolW\n"
         "  F4  Neg     S-F4  Not    A-F4  RolL\n"
         "  F5  Inc     S-F5  Dec    A-F5  RorB\n"
         "  F6  Shr     S-F6  Shl    A-F6  RorW\n"
         "  F7  Or      S-F7  Xor    A-F7  RorL\n"
         "  F8  And     S-F8  1-2    A-F8  SexB\n"
         "  F9  Mul     S-F9  Div    A-F9  SexW\n"
         "  F10 1-3     S-F10 2-3    A-F10 Sum\n"
         "  Enter switches between words 1 and 2. A digit of the base, - in base 10\n"
         "  or % (binary) starts a number; Backspace takes a digit back, Enter ends it.\n"
         "  (S- is Shift, C- Ctrl, A- Alt.)\n"
         "Where the desktop or the terminal keeps a function key for itself, type\n"
         "Esc and then a digit: 1-9 for F1-F9, 0 for F10. Esc, then s, c or a, then\n"
         "a digit gives that key with Shift, Ctrl or Alt: Esc s 1 is S-F1 (Quit).\n"
         "Each key within 1.5 seconds of the one before (--esc-delay or ESCDELAY\n"
         "change the time).\n"
         "Which register each key reads and writes: man calbrix, section REGISTERS.\n"
         "F12, or Esc and then p, writes a screenshot of the PC's screen as a PNG\n"
         "(see --shot-dir); where F12 sends Shift-F2's bytes (urxvt, the Linux\n"
         "console), only Esc p does.\n";
}

}  // namespace host
