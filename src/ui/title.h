// The title animation that opens the program.
#pragma once

namespace ui {

void play_title(const char* title, const char* credit);

// Back to the state at program start (for tests): the kept blank texts go
// back to the heap.
void reset_title();

}  // namespace ui
