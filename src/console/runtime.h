// The runtime's services that the program uses besides the BIOS: the heap,
// the text window, and reading real-mode memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Zero-filled memory from the heap, or null when there is none.
void* heap_alloc_zeroed(std::size_t bytes);
void heap_release(void* block);

// Rows and columns counted from 1; setting the window puts the cursor at its
// 1, 1; a position moves the cursor, clamped into the window.
void set_text_window(int first_row, int first_col, int last_row, int last_col);
void set_text_position(int row, int col);

// The 32 bits at segment:offset, as two word reads; the second at offset + 2
// within the same segment.
std::uint32_t read_far_dword(std::uint16_t segment, std::uint16_t offset);

}  // namespace console
