// Direct access to text video memory: the video segment, rectangle transfers
// for the pop-up window, and put_text, which writes every text of the
// calculator window at panel coordinates.
#pragma once

#include <cstdint>

#include "pc/bios_data_area.h"

namespace console {

// Text-mode attribute: bits 0-2 foreground, bit 3 intensity, bits 4-6
// background, bit 7 blink.
using Attribute = std::uint8_t;
// Character code low, attribute high; in memory the character byte is first.
using ScreenCell = std::uint16_t;
inline constexpr ScreenCell blank_cell = pc::video::blank_cell;

// Panel variables.
extern std::uint16_t video_segment;  // segment that put_text writes; B000h: unsynchronised
extern std::int16_t origin_row;      // screen row of the panel origin
extern std::int16_t origin_col;      // screen column of the panel origin
extern std::int16_t text_row;        // panel row of the next write
extern std::int16_t text_col;        // panel column of the next write; put_text advances it
extern std::int16_t group_size;      // cells per intensity group, at least 1

// B000h in mode 7, else B800h + active page x 100h.
std::uint16_t get_video_segment();

// Rectangles are row, column, height, width. The buffers hold height x width
// cells, top row first; a null buffer makes save/restore do nothing.
void save_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
               ScreenCell* buffer);
void restore_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                  const ScreenCell* buffer);
void clear_rect(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width);

// Stores one cell at the start of a display retrace.
void put_cell_synced(std::uint16_t segment, std::uint16_t offset, ScreenCell cell);

// Writes the `length` (at least 1) characters of `text` at (text_row,
// text_col) from the panel origin, flipping the intensity bit every
// group_size cells, and advances text_col by `length`.
void put_cells(const char* text, int length, int attribute);

// Writes the characters of `text` up to its NUL, at most `limit` of them,
// as put_cells does. The text is NUL-terminated, as every text of the
// program is. A limit below 0 writes nothing, like 0.
void put_text(const char* text, int attribute, int limit);

// Back to the state at program start (for tests).
void reset_direct_screen();

}  // namespace console
