// Where the calculator window and its panel sit on the screen, and the
// drawing settings that the window's writers share.
#pragma once

#include <cstdint>

namespace ui::layout {

// The calculator window: 13 rows by 45 columns at the top right, leaving
// column 79 free.
inline constexpr std::int16_t window_row = 0;
inline constexpr std::int16_t window_col = 34;
inline constexpr std::int16_t window_height = 13;
inline constexpr std::int16_t window_width = 45;

// The prompt line, in panel coordinates: key-code capture and number entry
// write there, the panel blanks it on every redraw.
inline constexpr std::int16_t prompt_row = 11;
inline constexpr std::int16_t prompt_col = 5;

// put_text's limit for the window's texts: the screen's width, so that none
// is cut.
inline constexpr int text_limit = 80;

// Groups of four make binary and hexadecimal digits readable (and set the
// help chart's key names apart); a group longer than any row makes none.
inline constexpr std::int16_t digit_group = 4;
inline constexpr std::int16_t no_groups = 81;

// The cursor's shapes: the entry cursor on the prompt line, and the hidden
// one (bit 5 of the start line) while the panel is shown.
inline constexpr int entry_cursor_start = 0;
inline constexpr int hidden_cursor_start = 44;
inline constexpr int cursor_end = 13;

}  // namespace ui::layout
