// The PC's text screen as pixels, as its monitor shows it: one renderer for
// PNG and GIF snapshots, the README's pictures and the web page.
//
// Colour adapter: VGA text mode 3, 720 x 400 dots, cells of 9 x 16, the 16
// VGA colours. Monochrome adapter: the MDA, 720 x 350, cells of 9 x 14, in
// one green phosphor at two intensities. On both the ninth dot of a scan
// line repeats the eighth for the line-drawing characters C0h-DFh and is
// background for all others, and bit 7 of an attribute blinks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/machine.h"
#include "picture/font.h"

namespace raster {

using Palette = std::array<std::uint32_t, 16>;  // 0xRRGGBB by palette index

// The MDA's phosphor (the IBM 5151's P39 green), normal and bright, drawn in
// the VGA palette's own two greens.
inline constexpr std::uint32_t mda_normal = 0x00AA00;
inline constexpr std::uint32_t mda_bright = 0x55FF55;
// Palette indices the monochrome picture uses.
inline constexpr std::uint8_t mono_black = 0, mono_normal = 7, mono_bright = 15;

const Palette& palette_of(pc::Adapter adapter);
const Font& font_of(pc::Adapter adapter);

// What the renderer needs of the PC: the displayed page's 80 x 25 cells
// (character byte first), the cursor and the adapter.
struct Screen {
  std::span<const std::uint8_t> cells;
  pc::Machine::Cursor cursor;
  pc::Adapter adapter;
};
Screen screen_of(const pc::Machine& machine);

// Where the blinking is: a still picture shows blinking characters and the
// cursor in their visible phase; a live display alternates them.
struct Phase {
  bool blink_visible = true;
  bool cursor_visible = true;
};

// An image of palette indices, one byte a dot, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Palette palette{};
};

// The cursor's scan lines as the CRTC holds them, from the shape the
// program gave the BIOS (which the BIOS data area keeps as given). The VGA
// BIOS, with its cursor emulation on (its default), rescales a shape meant
// for the CGA's 8-line cell to its 16-line cell: 0607h becomes lines 13-14.
// The MDA takes the shape as it is.
struct CursorLines {
  int first, last;  // first > last: no cursor
};
CursorLines crtc_cursor_lines(pc::Adapter adapter, int start, int end);

int screen_width();                      // 720 on both adapters
int screen_height(pc::Adapter adapter);  // 400 or 350

// Draws the screen into `image`, reusing its storage.
void render(const Screen& screen, Image& image, Phase phase = {});
Image render(const Screen& screen, Phase phase = {});

// Cells from row `top` to `bottom` and column `left` to `right`, inclusive.
struct CellRange {
  int top, left, bottom, right;
};
// Draws only `cells` of the screen (the cursor too where it is among them)
// into `image`, which holds the rest of the screen as it was drawn before;
// an image of another size is drawn whole.
void render(const Screen& screen, Image& image, Phase phase, CellRange cells);

// The cursor as it shows: scan lines `first` to `last` of its cell, in the
// cell's foreground colour; none where it is hidden, off the screen or its
// start lies below its end.
struct CursorMark {
  bool shown = false;
  int row = 0, col = 0;
  int first = 0, last = -1;
  std::uint8_t color = 0;
};
CursorMark cursor_mark(const Screen& screen);

// The image enlarged by whole dots (factor 1 to 4).
Image scaled(const Image& image, int factor);

// The image as RGBA bytes (alpha 255), for canvases and RGBA writers.
void to_rgba(const Image& image, std::vector<std::uint8_t>& rgba);

}  // namespace raster
