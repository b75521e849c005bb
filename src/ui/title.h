// The title animation that opens the program.
#pragma once

namespace ui {

void play_title(const char* title, const char* credit);

}  // namespace ui
