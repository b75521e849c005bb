// The C runtime's services that the program uses besides the BIOS: the heap,
// the text window, and reading real-mode memory. They are the runtime's own,
// not the PC's: the heap is the host process's, and the text window moves
// the cursor through the BIOS as a DOS runtime's does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Zero-filled memory from the heap, or null when there is none.
void* heap_alloc_zeroed(std::size_t bytes);
void heap_release(void* block);
// Makes the next `count` allocations fail (tests of the out-of-memory paths);
// the request stands until it is used up or replaced.
void fail_next_allocations(int count);
// Blocks taken and not yet given back.
int live_allocations();

// The text window, in screen rows and columns counted from 1.
struct TextWindow {
  int first_row = 1, first_col = 1, last_row = 25, last_col = 80;
};

// Setting the window puts the cursor at its 1, 1; a position moves the
// cursor of the active page, clamped into the window.
void set_text_window(int first_row, int first_col, int last_row, int last_col);
void set_text_position(int row, int col);
const TextWindow& text_window();

// The 32 bits at segment:offset, as two word reads; the second at offset + 2
// within the same segment.
std::uint32_t read_far_dword(std::uint16_t segment, std::uint16_t offset);

// The text window back to the whole screen, as at program start. The heap
// keeps its blocks (their owners give them back) and a requested failure.
void reset_runtime();

}  // namespace console
