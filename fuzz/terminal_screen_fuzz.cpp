// The terminal's drawing on any screens at any sizes: the frame composer
// that the terminal screen sends, through random cell changes and cursors,
// resizes between frames to sizes from 1 x 1 to 65535 x 65535 (those too
// small show the size message), repaints, messages said and ended, the key
// bar's context set and ended, with and without a title and a key bar. The
// bytes go to a model of the terminal, which checks that every cursor
// motion stays inside the screen, that nothing is printed past the margin
// (where it would wrap or scroll), that the cursor ends a frame where the
// PC's stands, that no control byte is written but those of the terminal's
// own sequences (nothing from a cell or a message reaches it as a control,
// in the title neither), and, in UTF-8, that after each frame the terminal
// shows the PC's cells (but the row a message covers): a message over the
// PC's row leaves its cells as they are.
//
// Input: the first byte picks the terminal (bit 0 UTF-8, bit 1 the
// monochrome adapter, bits 2-3 the colour depth, bit 4 without cuf, bit 5
// without cuf1, bit 6 without automatic margins, bit 7 without the deferred
// wrap), the second its strings around the PC's screen (bit 0 a title, bit
// 1 without el); then each operation is a byte (its low 3 bits) and its
// operands.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/terminal/frame_composer.h"
#include "host/terminal/palette.h"
#include "host/terminal/terminal_encoder.h"
#include "pc/bios_data_area.h"
#include "pc/cp437.h"

namespace {

using host::FrameComposer;
constexpr int pc_rows = pc::video::rows, pc_columns = pc::video::columns;
// The model keeps what the terminal shows in this corner: the PC's cells
// and the row below.
constexpr int kept_rows = pc_rows + 1, kept_columns = pc_columns;

// The strings of a terminal like xterm, which the model below reads.
host::TerminalCapabilities capabilities(std::uint8_t flags, host::ColorDepth depth) {
  host::TerminalCapabilities caps;
  caps.cursor_address = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  if (!(flags & 0x10))
    caps.cursor_forward = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  if (!(flags & 0x20)) caps.cursor_forward1 = "\x1b[C";
  caps.carriage_return = "\r";
  caps.clear_screen = "\x1b[H\x1b[2J";
  caps.exit_attributes = "\x1b(B\x1b[m";
  caps.original_colors = "\x1b[39;49m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.underline = "\x1b[4m";
  caps.reverse = "\x1b[7m";
  for (int i = 0; i < 16; ++i) {
    caps.foreground[std::size_t(i)] =
        "\x1b[38;5;" + std::to_string(host::terminal_color(i, depth)) + "m";
  }
  for (int i = 0; i < 8; ++i) {
    caps.background[std::size_t(i)] =
        "\x1b[48;5;" + std::to_string(host::terminal_color(i, depth)) + "m";
  }
  caps.enter_alternate_chars = "\x1b(0";
  caps.exit_alternate_chars = "\x1b(B";
  for (const char c : std::string_view("`afgjklmnopqrstuvwxyz{|}~,+-.0h")) {
    caps.alternate_chars[static_cast<std::size_t>(c)] = c;
  }
  caps.cursor_invisible = "\x1b[?25l";
  caps.cursor_normal = "\x1b[?12l\x1b[?25h";
  caps.cursor_very_visible = "\x1b[?12;25h";
  caps.wraps_at_margin = !(flags & 0x40);
  caps.defers_wrap = !(flags & 0x80);
  caps.utf8 = flags & 1;
  return caps;
}

// The terminal the bytes go to: where its cursor stands, as far as the
// bytes say.
class TerminalModel {
 public:
  explicit TerminalModel(const host::TerminalCapabilities& caps) : caps_(caps) { forget(); }

  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    row_ = col_ = -1;  // a resize moves the cursor as the terminal likes
    pending_wrap_ = false;
    forget();
  }

  // What the terminal shows is unknown.
  void forget() {
    for (auto& row : cells_) row.fill("?unknown");
  }

  // What a cell shows, while it is in the corner kept.
  const std::string& cell(int row, int col) const {
    return cells_[std::size_t(row)][std::size_t(col)];
  }

  void take(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i += escape(bytes.substr(i));
      } else if (byte == '\r') {
        col_ = 0;
        pending_wrap_ = false;
        ++i;
      } else if (byte >= 0x20 && byte < 0x7F) {
        print(bytes.substr(i, 1));
        ++i;
      } else {
        // A control byte, or a character beyond ASCII: only as the whole
        // of a printable UTF-8 character where the terminal takes UTF-8.
        FUZZ_CHECK(caps_.utf8 && byte >= 0x80);
        const std::size_t length = utf8_length(bytes.substr(i));
        FUZZ_CHECK(length > 0);
        print(bytes.substr(i, length));
        i += length;
      }
    }
  }

  int row() const { return pending_wrap_ ? -1 : row_; }
  int col() const { return pending_wrap_ ? -1 : col_; }

 private:
  // One of the capabilities' sequences at the start of `bytes`, and its
  // length.
  std::size_t escape(std::string_view bytes) {
    FUZZ_CHECK(bytes.size() >= 2);
    if (bytes[1] == ']') return title(bytes);
    if (bytes[1] == '(') {
      FUZZ_CHECK(bytes.size() >= 3 && (bytes[2] == '0' || bytes[2] == 'B'));
      return 3;
    }
    FUZZ_CHECK(bytes[1] == '[');
    std::size_t end = 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    FUZZ_CHECK(end < bytes.size());
    const std::string_view params = bytes.substr(2, end - 2);
    switch (bytes[end]) {
      case 'H': {
        pending_wrap_ = false;
        if (params.empty()) {
          row_ = col_ = 0;
          break;
        }
        const std::size_t semicolon = params.find(';');
        FUZZ_CHECK(semicolon != params.npos);
        const long row = number(params.substr(0, semicolon));
        const long col = number(params.substr(semicolon + 1));
        FUZZ_CHECK(row >= 1 && row <= rows_ && col >= 1 && col <= columns_);
        row_ = static_cast<int>(row - 1);
        col_ = static_cast<int>(col - 1);
        break;
      }
      case 'C': {
        const long n = params.empty() ? 1 : number(params);
        FUZZ_CHECK(row_ >= 0 && col_ >= 0 && !pending_wrap_ && n >= 1);
        FUZZ_CHECK(col_ + n <= columns_ - 1);
        col_ += static_cast<int>(n);
        break;
      }
      case 'J':
        FUZZ_CHECK(params == "2");
        for (auto& row : cells_) row.fill(" ");
        break;
      case 'K':  // to the end of the row
        FUZZ_CHECK(params.empty() && row_ >= 0 && col_ >= 0);
        for (int col = col_; row_ < kept_rows && col < kept_columns; ++col) {
          cells_[std::size_t(row_)][std::size_t(col)] = " ";
        }
        pending_wrap_ = false;
        break;
      case 'm':
        break;
      case 'h':
      case 'l':
        FUZZ_CHECK(!params.empty() && params[0] == '?');
        break;
      default:
        FUZZ_CHECK(false);
    }
    return end + 1;
  }

  static long number(std::string_view digits) {
    FUZZ_CHECK(!digits.empty() && digits.size() <= 6);
    long n = 0;
    for (const char c : digits) {
      FUZZ_CHECK(c >= '0' && c <= '9');
      n = n * 10 + (c - '0');
    }
    return n;
  }

  // A printable UTF-8 character of two to four bytes (U+00A0 and above).
  static std::size_t utf8_length(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || bytes.size() < length) return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[i]);
      if ((next & 0xC0) != 0x80) return 0;
      code = code << 6 | (next & 0x3F);
    }
    return code >= 0xA0 ? length : 0;
  }

  // OSC 2: the title, up to its BEL, printable throughout.
  std::size_t title(std::string_view bytes) {
    FUZZ_CHECK(bytes.substr(0, 4) == "\x1b]2;");
    const std::size_t end = bytes.find('\x07');
    FUZZ_CHECK(end != bytes.npos);
    for (const char c : bytes.substr(4, end - 4)) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || caps_.utf8));
    }
    return end + 1;
  }

  // A character where the cursor stands, which must be a known place inside
  // the screen with no wrap waiting.
  void print(std::string_view glyph) {
    FUZZ_CHECK(row_ >= 0 && col_ >= 0 && row_ < rows_ && col_ < columns_);
    FUZZ_CHECK(!pending_wrap_);
    if (row_ < kept_rows && col_ < kept_columns) {
      cells_[std::size_t(row_)][std::size_t(col_)] = std::string(glyph);
    }
    if (col_ + 1 < columns_) {
      ++col_;
    } else if (!caps_.wraps_at_margin) {
      // It stays in the last column.
    } else if (caps_.defers_wrap) {
      pending_wrap_ = true;
    } else {
      // Wrapped to the next row; from the last row it would scroll.
      FUZZ_CHECK(row_ + 1 < rows_);
      ++row_;
      col_ = 0;
    }
  }

  const host::TerminalCapabilities& caps_;
  int rows_ = pc_rows, columns_ = pc_columns;
  int row_ = -1, col_ = -1;
  bool pending_wrap_ = false;
  std::array<std::array<std::string, kept_columns>, kept_rows> cells_;
};

// In UTF-8, the terminal shows the PC's visible cells as the page holds
// them, but the row a message covers and a last cell that would scroll.
void check_cells(const TerminalModel& terminal, const host::TerminalCapabilities& caps,
                 const FrameComposer& composer, const std::vector<std::uint8_t>& page, int rows,
                 int columns, int covered_row) {
  if (!caps.utf8) return;
  for (int row = 0; row < std::min(rows, pc_rows); ++row) {
    if (row == covered_row) continue;
    for (int col = 0; col < std::min(columns, pc_columns); ++col) {
      if (caps.wraps_at_margin && !caps.defers_wrap && row == rows - 1 && col == columns - 1) {
        continue;
      }
      const std::size_t at = std::size_t(row * pc_columns + col) * 2;
      const bool invisible = composer.encoder().style_of(page[at + 1]).invisible;
      const std::string_view want = invisible ? " " : pc::cp437_to_utf8(page[at]);
      FUZZ_CHECK(terminal.cell(row, col) == want);
    }
  }
}

// A size: small, around the PC's, wide, tall and huge ones from a table, or
// any up to 300.
int size_of(std::uint16_t value) {
  static constexpr int sizes[] = {1,  2,  3,  4,   5,   23,   24,    25,   26,
                                  79, 80, 81, 207, 250, 1000, 32767, 65535};
  if (value & 0x8000) return sizes[value % std::size(sizes)];
  return 1 + value % 300;
}

// Reads the input's bytes; zeros once it runs out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Reader in(data, size);
  const std::uint8_t flags = in.byte(), strings = in.byte();
  const auto adapter = flags & 2 ? pc::Adapter::mono : pc::Adapter::color;
  const auto depth = static_cast<host::ColorDepth>((flags >> 2) & 3);
  const host::TerminalCapabilities caps = capabilities(flags, depth);
  host::FrameStrings frame_strings;
  if (strings & 1) {
    frame_strings.title_start = "\x1b]2;";
    frame_strings.title_end = "\x07";
  }
  if (!(strings & 2)) frame_strings.clear_to_eol = "\x1b[K";
  FrameComposer composer(caps, frame_strings, adapter, depth);
  TerminalModel terminal(caps);

  std::vector<std::uint8_t> page(pc_rows * pc_columns * 2, 0);
  pc::Machine::Cursor cursor{0, 0, 6, 7, true};
  int rows = pc_rows, columns = pc_columns;
  std::string message, bar;
  const std::string title = "calbrix \xe2\x80\x94 F1 help";
  terminal.resize(rows, columns);

  while (!in.done()) {
    switch (const int op = in.byte() & 7) {
      case 0:  // the terminal resized (to its size, perhaps): everything is sent again
        rows = size_of(in.word());
        columns = size_of(in.word());
        composer.forget();
        terminal.resize(rows, columns);
        break;
      case 1:  // some cells change, anywhere, to any character and attribute
        for (int n = in.byte() % 64; n > 0; --n) {
          const std::size_t cell = in.word() % (pc_rows * pc_columns);
          page[cell * 2] = in.byte();
          page[cell * 2 + 1] = in.byte();
        }
        break;
      case 2:  // the whole screen, from a pattern
      {
        const std::uint8_t ch = in.byte(), attribute = in.byte(), step = in.byte();
        for (std::size_t cell = 0; cell < page.size() / 2; ++cell) {
          page[cell * 2] = static_cast<std::uint8_t>(ch + cell * step);
          page[cell * 2 + 1] = static_cast<std::uint8_t>(attribute + cell * (step >> 4));
        }
        break;
      }
      case 3: {  // the cursor: its place (off the PC's screen too) and shape
        cursor.row = in.byte() % 32;
        cursor.col = in.byte() % 96;
        const std::uint8_t shape = in.byte();
        cursor.start = shape & 0x0F;
        cursor.end = (shape >> 4) & 0x0F;
        cursor.visible = !(shape & 0x80);
        break;
      }
      case 4:  // the screen lost: repainted whole
        composer.forget();
        terminal.resize(rows, columns);
        break;
      case 5:  // a message said, any bytes; or its time up
      case 7:  // what the key bar shows while nothing is said (the context); or the keys again
      {
        std::string& text = op == 5 ? message : bar;
        text.clear();
        for (int n = in.byte() % 100; n > 0; --n) text += static_cast<char>(in.byte());
        break;
      }
      default: {  // a frame, as the terminal screen shows it
        terminal.take(composer.compose({page, cursor, rows, columns, title, message, bar}));
        if (rows < FrameComposer::min_rows || columns < FrameComposer::min_columns) break;
        const bool over_screen = !message.empty() && composer.message_place() ==
                                                         FrameComposer::MessagePlace::over_screen;
        const int covered = over_screen ? std::min(rows, pc_rows) - 1 : -1;
        check_cells(terminal, caps, composer, page, rows, columns, covered);
        const bool shown =
            cursor.visible && cursor.row < rows && cursor.col < columns && cursor.row != covered;
        if (shown) FUZZ_CHECK(terminal.row() == cursor.row && terminal.col() == cursor.col);
        break;
      }
    }
  }
  return 0;
}
