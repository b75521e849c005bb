// Text services over BIOS interrupt 10h: cursor shape and position, characters
// with an attribute, clearing the screen, texts and frames at screen
// positions, and fill texts.
#pragma once

#include <cstdint>

namespace console {

// Start and end scan lines; bit 5 of start hides the cursor. (0, 0) selects
// the adapter default: 12, 13 on monochrome, else 6, 7.
void set_cursor_shape(int start, int end);
// Cursor of page 0.
void get_cursor_pos(std::int16_t& row, std::int16_t& col);
void set_cursor_pos(int row, int col);
// `count` copies of the character at the cursor of page 0; the cursor stays.
void write_char_attr(int ch, int attribute, int count);
// The current BIOS video mode (3 colour text, 7 monochrome text, ...).
int get_video_mode();
// Sets the current video mode again (clearing the screen); cursor to 0, 0.
void reset_screen();
void write_text_at(const char* text, int attribute, int row, int col);
// Double-line frame in attribute 0Ah; leaves the cursor at (row + 1, col + 1).
void draw_frame(int row, int col, int height, int width);
// `count` copies of `ch` and a NUL, from the heap; the caller owns it. When
// the heap has no room it hands out one of a few static texts instead.
char* make_fill_string(int ch, int count);
// Whether `block` is one of make_fill_string's static texts, which
// heap_release leaves alone.
bool is_fallback_fill_text(const void* block);

}  // namespace console
