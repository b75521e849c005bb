#include "picture/raster.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "pc/text_attribute.h"

namespace raster {

namespace {

constexpr int rows = pc::video::rows;
constexpr int columns = pc::video::columns;

constexpr Palette mono_palette = {
    0x000000, mda_normal, mda_normal, mda_normal, mda_normal, mda_normal, mda_normal, mda_normal,
    0x000000, mda_bright, mda_bright, mda_bright, mda_bright, mda_bright, mda_bright, mda_bright,
};

bool repeats_eighth_column(std::uint8_t ch) {
  return ch >= 0xC0 && ch <= 0xDF;
}

// How one cell is drawn: its two palette indices and the mono underline.
struct CellColors {
  std::uint8_t fg;
  std::uint8_t bg;
  bool blink;
  bool underline;
};

CellColors color_cell(std::uint8_t attr) {
  const pc::CellStyle style = pc::color_cell_style(attr);
  return {static_cast<std::uint8_t>(style.fg), static_cast<std::uint8_t>(style.bg), style.blink,
          false};
}

CellColors mono_cell(std::uint8_t attr) {
  const pc::CellStyle style = pc::mono_cell_style(attr);
  if (style.invisible) return {mono_black, mono_black, false, false};
  if (style.reverse) return {mono_black, mono_normal, style.blink, false};
  return {style.bold ? mono_bright : mono_normal, mono_black, style.blink, style.underline};
}

// The eight dots of each glyph byte as a mask of eight bytes, 0xFF where
// the dot is lit, in memory order (the leftmost dot first): a scan line is
// then two 8-byte selections and its ninth dot.
using DotMasks = std::array<std::uint64_t, 256>;

DotMasks make_dot_masks() {
  DotMasks masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::array<std::uint8_t, glyph_width> bytes{};
    for (int x = 0; x < glyph_width; ++x) {
      bytes[static_cast<std::size_t>(x)] = (bits >> (glyph_width - 1 - x)) & 1u ? 0xFF : 0x00;
    }
    std::memcpy(&masks[bits], bytes.data(), bytes.size());
  }
  return masks;
}

const DotMasks& dot_masks() {
  static const DotMasks masks = make_dot_masks();
  return masks;
}

constexpr std::uint64_t every_byte(std::uint8_t value) {
  return 0x0101010101010101ull * value;
}

// One scan line of a cell: the glyph's eight dots, then the ninth.
void draw_scan_line(const DotMasks& masks, std::uint8_t* line, std::uint8_t bits, bool ninth_lit,
                    std::uint8_t fg, std::uint8_t bg) {
  const std::uint64_t mask = masks[bits];
  const std::uint64_t dots = (mask & every_byte(fg)) | (~mask & every_byte(bg));
  std::memcpy(line, &dots, sizeof dots);
  line[glyph_width] = ninth_lit ? fg : bg;
}

// The VGA BIOS's cursor emulation for a cell of `height` lines, its last
// line `bottom`: a shape is read as the CGA's and moved into the cell.
CursorLines emulated_cursor(int start, int end, int height) {
  const int bottom = height - 1;
  // Only a shape within the CGA's eight lines is the CGA's; any other is
  // already in the cell's lines (and option bits are not lines).
  if (start > 7 || end > 7) return {start & 0x1F, end & 0x1F};
  if (end < start) {
    // A shape that wraps: from its end line to the bottom of the cell.
    return end == 0 ? CursorLines{start, end} : CursorLines{end, bottom};
  }
  if (end <= 3) return {start, end};  // at the top of the cell: kept
  if (end - start > 2) {
    // A tall cursor: the lower half of the cell, or down to its bottom
    // from a start near the top.
    return start > 2 ? CursorLines{height / 2, bottom} : CursorLines{start, bottom};
  }
  // An underline of one to three lines keeps its thickness at the bottom;
  // a tall cell keeps the last line free, as a character's descenders do.
  CursorLines lines{bottom - (end - start), bottom};
  if (bottom > 12) {
    --lines.first;
    --lines.last;
  }
  return lines;
}

}  // namespace

CursorLines crtc_cursor_lines(pc::Adapter adapter, int start, int end) {
  if (adapter == pc::Adapter::mono) return {start & 0x1F, end & 0x1F};
  return emulated_cursor(start, end, vga_font.cell_height);
}

const Palette& palette_of(pc::Adapter adapter) {
  static constexpr Palette vga = pc::cga_palette;
  return adapter == pc::Adapter::mono ? mono_palette : vga;
}

const Font& font_of(pc::Adapter adapter) {
  return adapter == pc::Adapter::mono ? mda_font : vga_font;
}

Screen screen_of(const pc::Machine& machine) {
  return {machine.displayed_page(), machine.cursor(), machine.adapter()};
}

int screen_width() {
  return columns * cell_width;
}

int screen_height(pc::Adapter adapter) {
  return rows * font_of(adapter).cell_height;
}

CursorMark cursor_mark(const Screen& screen) {
  const pc::Machine::Cursor& cursor = screen.cursor;
  if (!cursor.visible || cursor.row < 0 || cursor.row >= rows || cursor.col < 0 ||
      cursor.col >= columns) {
    return {};
  }
  const int height = font_of(screen.adapter).cell_height;
  const CursorLines lines = crtc_cursor_lines(screen.adapter, cursor.start, cursor.end);
  const std::size_t at = static_cast<std::size_t>((cursor.row * columns + cursor.col) * 2);
  const std::uint8_t attr = screen.cells[at + 1];
  const bool mono = screen.adapter == pc::Adapter::mono;
  const std::uint8_t fg = (mono ? mono_cell(attr) : color_cell(attr)).fg;
  const int last = std::min(lines.last, height - 1);
  return {lines.first <= last, cursor.row, cursor.col, lines.first, last, fg};
}

void render(const Screen& screen, Image& image, Phase phase) {
  render(screen, image, phase, CellRange{0, 0, rows - 1, columns - 1});
}

void render(const Screen& screen, Image& image, Phase phase, CellRange cells) {
  assert(screen.cells.size() >= static_cast<std::size_t>(rows * columns * 2));
  const Font& font = font_of(screen.adapter);
  const int height = font.cell_height;
  const bool mono = screen.adapter == pc::Adapter::mono;
  const DotMasks& masks = dot_masks();
  const int width = screen_width(), image_height = screen_height(screen.adapter);
  if (image.width != width || image.height != image_height ||
      image.pixels.size() != static_cast<std::size_t>(width) * image_height) {
    cells = CellRange{0, 0, rows - 1, columns - 1};
  }
  image.width = width;
  image.height = image_height;
  image.palette = palette_of(screen.adapter);
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));

  for (int row = std::max(cells.top, 0); row <= std::min(cells.bottom, rows - 1); ++row) {
    for (int col = std::max(cells.left, 0); col <= std::min(cells.right, columns - 1); ++col) {
      const std::size_t at = static_cast<std::size_t>((row * columns + col) * 2);
      const std::uint8_t ch = screen.cells[at];
      const std::uint8_t attr = screen.cells[at + 1];
      const CellColors colors = mono ? mono_cell(attr) : color_cell(attr);
      // In the blink's dark phase the character shows as its background.
      const bool shown = !colors.blink || phase.blink_visible;
      const auto& glyph = font.glyphs[ch];
      std::uint8_t* origin = image.pixels.data() +
                             static_cast<std::size_t>(row * height) * image.width +
                             static_cast<std::size_t>(col * cell_width);
      const bool repeats = repeats_eighth_column(ch);
      for (int y = 0; y < height; ++y) {
        // The MDA's underline lights all nine dots of the last scan line.
        const bool underline = shown && colors.underline && y == height - 1;
        const std::uint8_t bits = underline ? 0xFF : shown ? glyph[static_cast<std::size_t>(y)] : 0;
        draw_scan_line(masks, origin + static_cast<std::size_t>(y) * image.width, bits,
                       underline || (repeats && (bits & 1u)), colors.fg, colors.bg);
      }
    }
  }

  // The cursor: its scan lines as the CRTC holds them, clipped to the cell,
  // in the cell's foreground colour.
  if (!phase.cursor_visible) return;
  const CursorMark mark = cursor_mark(screen);
  if (!mark.shown || mark.row < cells.top || mark.row > cells.bottom || mark.col < cells.left ||
      mark.col > cells.right) {
    return;
  }
  for (int y = mark.first; y <= mark.last; ++y) {
    std::uint8_t* line = image.pixels.data() +
                         static_cast<std::size_t>(mark.row * height + y) * image.width +
                         static_cast<std::size_t>(mark.col * cell_width);
    std::memset(line, mark.color, cell_width);
  }
}

Image render(const Screen& screen, Phase phase) {
  Image image;
  render(screen, image, phase);
  return image;
}

Image scaled(const Image& image, int factor) {
  assert(factor >= 1);
  Image out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.palette = image.palette;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(y / factor) * image.width;
    std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) to[x] = from[x / factor];
  }
  return out;
}

void to_rgba(const Image& image, std::vector<std::uint8_t>& rgba) {
  // Each palette entry's four bytes once, copied a dot at a time.
  std::array<std::array<std::uint8_t, 4>, 16> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const std::uint32_t rgb = image.palette[i];
    colors[i] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 0xFF};
  }
  rgba.resize(image.pixels.size() * 4);
  std::uint8_t* out = rgba.data();
  for (const std::uint8_t index : image.pixels) {
    std::memcpy(out, colors[index & 15].data(), 4);
    out += 4;
  }
}

}  // namespace raster
