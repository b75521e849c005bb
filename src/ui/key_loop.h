// The calculator's control loop: one keystroke per pass.
#pragma once

#include <cstdint>

namespace ui {

// Returns -1 when the quit key (Shift-F1) is pressed, leaving it pending;
// returns in no other case.
std::int16_t key_loop();

}  // namespace ui
