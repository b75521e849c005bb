// The calculator's control loop: one keystroke per pass.
#pragma once

#include <cstdint>

#include "console/keyboard.h"

namespace ui {

// Returns -1 when the quit key (Shift-F1) is pressed, leaving it pending;
// returns in no other case.
std::int16_t key_loop();

// What a key does, as the help page's key chart names it ("Inc" for F5,
// "Quit" for Shift-F1, "Wrd" for Enter), or nullptr for a key that does
// nothing. The key table is the one source of these names: --help's chart,
// the web page's key bar and the manual's table follow it.
const char* key_chart_name(console::KeyCode key);

}  // namespace ui
