// Keyboard primitives over BIOS interrupt 16h, and the speaker's beep.
#pragma once

#include <cstdint>

#include "pc/host.h"
#include "pc/keyboard_codes.h"

namespace console {

// A keystroke as interrupt 16h returns it: scan code high, ASCII low.
using KeyCode = pc::key::Code;
// The PC keyboard's codes (key::f(1), key::shift_f(1), key::enter, ...), for
// the program through its console.
namespace key = pc::key;

// Thrown out of a keyboard wait when input has ended for good (the key
// script is used up, the terminal is gone), so that the program's main can
// still shut down in order.
using InputEnded = pc::InputEnded;

// Removes every pending keystroke; never waits.
void flush_keys();
// 1 when a keystroke is pending, else 0; the keystroke stays pending.
int key_ready();
// The oldest pending keystroke, or 0 when none is pending (a pending 0000h
// keystroke also gives 0); the keystroke stays pending.
KeyCode peek_key();
// Waits for a keystroke and removes it.
KeyCode read_key();
// A short tone of about 2998 Hz on timer channel 2.
void beep();

}  // namespace console
