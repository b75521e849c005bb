// The bytes that bring the terminal from what it shows to what the PC shows:
// the changed cells, with the cheapest cursor motion between them and only
// the video attributes and colours that differ, and the cursor's shape and
// place. It remembers across updates where the terminal's cursor stands and
// which attributes and colours are in force, and records each cell it sends
// in the one model of what the terminal shows, which the diff reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/front_buffer.h"
#include "host/terminal/palette.h"
#include "pc/bios_data_area.h"
#include "pc/machine.h"

namespace host {

// The terminal's strings, taken once from terminfo (or made up by a test).
// An empty string is a capability the terminal lacks.
struct TerminalCapabilities {
  std::function<std::string(int row, int col)> cursor_address;  // cup
  std::function<std::string(int n)> cursor_forward;             // cuf; may be empty
  std::string cursor_forward1;                                  // cuf1
  std::string carriage_return;                                  // cr
  std::string clear_screen;                                     // clear
  std::string exit_attributes;                                  // sgr0
  std::string original_colors;                                  // op
  std::string bold, blink, underline, reverse;                  // bold blink smul rev
  // setaf and setab for the CGA colours as the depth shows them
  // (foregrounds 0-15, backgrounds 0-7).
  std::array<std::string, 16> foreground{};
  std::array<std::string, 8> background{};
  std::string enter_alternate_chars, exit_alternate_chars;  // smacs rmacs
  // acsc: the terminal's character for each VT100 line-drawing letter
  // (0 where it has none).
  std::array<char, 128> alternate_chars{};
  std::string cursor_invisible, cursor_normal, cursor_very_visible;  // civis cnorm cvvis
  bool moves_in_standout = true;  // msgr: motion keeps bold, reverse...
  bool wraps_at_margin = true;    // am
  bool defers_wrap = true;        // xenl: the last column waits for the next character
  bool utf8 = true;               // the locale shows Unicode
};

class TerminalEncoder {
 public:
  TerminalEncoder(TerminalCapabilities caps, pc::Adapter adapter, ColorDepth depth);

  // The terminal's size, which limits the cells and cursor places sent. A
  // new size loses what the terminal showed.
  void set_size(int rows, int columns);
  // Nothing is known of the terminal any more (start, resume, the screen
  // given back): neither its cells nor its cursor, attributes and colours;
  // the next bytes assume nothing.
  void forget();
  // What the terminal shows of the PC's screen, as this encoder has sent it:
  // the front buffer the displayed page is diffed against.
  const FrontBuffer& shown() const { return shown_; }

  // Clears the screen in the terminal's own colours: the start of a full
  // repaint, after which every cell must be sent again (none is shown).
  std::string clear();
  // The changed cells, then the cursor as the PC shows it.
  std::string update(std::span<const ScreenCell> changes, const pc::Machine::Cursor& cursor);
  // The same, appended to `out`.
  void update(std::string& out, std::span<const ScreenCell> changes,
              const pc::Machine::Cursor& cursor);
  // Only the cells, leaving the cursor wherever the last one put it.
  std::string cells(std::span<const ScreenCell> changes);
  // The front end's own text in the terminal's own colours at a place:
  // printable ASCII, and where the locale shows it, UTF-8 characters; any
  // control character or malformed byte shows as '?'. It is cut at the
  // right margin, and where a character in the last cell of the screen
  // would scroll it, before that cell; at `most` characters in any case.
  // `columns` counts the characters written, as the terminal shows them (a
  // byte shown as '?' is one). The PC's cells on that row count as not
  // shown: the text and whatever clears the row after it cover them.
  std::string text(int row, int col, std::string_view plain, int* columns = nullptr,
                   int most = std::numeric_limits<int>::max());
  // The cells (character byte first) printed one after another from
  // wherever the cursor stands, with no motion: a row of the picture left
  // on the normal screen, where the rows flow as lines. The cursor's place
  // is unknown afterwards.
  std::string flowing(std::span<const std::uint8_t> cells);
  // `n` columns to the right of wherever the cursor stands.
  std::string advance(int n);
  // The cursor hidden.
  std::string hide_cursor();
  // The terminal's normal attributes and colours, the alternate set off.
  std::string normal_rendition();
  // What gives the terminal back as calbrix found it, as far as these
  // strings go: the alternate set off, normal attributes and colours, the
  // cursor shown, at the start of `row`. Whatever the encoder believes the
  // terminal shows, and without changing that belief: the crash restore is
  // made from it ahead of time.
  std::string given_back(int row) const;
  // While on, a black background is drawn as the terminal's own (for the
  // picture left on the shell's screen).
  void set_own_background(bool on) { own_background_ = on; }

  // What a cell of `attribute` looks like on this terminal.
  pc::CellStyle style_of(std::uint8_t attribute) const;

 private:
  // Attributes, colours and character set in force; -2 for unknown.
  struct Rendition {
    std::int8_t video = -2;  // bits: bold, blink, underline, reverse
    std::int8_t fg = -2, bg = -2;
    std::int8_t alternate = -2;
    // Compared as one word: the encoder compares renditions at every cell.
    bool operator==(const Rendition& other) const { return word() == other.word(); }
    std::uint32_t word() const {
      std::uint32_t w;
      std::memcpy(&w, this, sizeof w);
      return w;
    }
  };
  static_assert(sizeof(Rendition) == 4);
  // How a character is drawn: its bytes (a UTF-8 character at most, kept
  // in place so that a cell appends them without a string of its own) and
  // the rendition they need.
  struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    bool alternate = false;
    Glyph() = default;
    Glyph(std::string_view text, bool in_alternate_set) : alternate(in_alternate_set) {
      size = static_cast<std::uint8_t>(std::min(text.size(), bytes.size()));
      std::copy_n(text.begin(), size, bytes.begin());
    }
    std::string_view text() const { return {bytes.data(), size}; }
  };
  enum CursorMode { cursor_unknown = -1, cursor_hidden, cursor_underline, cursor_block };

  void build_glyphs();
  void build_styles();
  void set_cell_area();
  Rendition rendition_of(std::uint8_t ch, std::uint8_t attribute) const {
    return rendition_of(attribute, glyph_of(ch, attribute));
  }
  // The same for a cell whose glyph is at hand.
  Rendition rendition_of(std::uint8_t attribute, const Glyph& glyph) const {
    Rendition r = renditions_[attribute];
    // The picture left on the normal screen shows the PC's black
    // background as the terminal's own, which is the shell's.
    if (own_background_ && r.bg == 0 && !styles_[attribute].reverse) r.bg = -1;
    r.alternate = glyph.alternate ? 1 : 0;
    return r;
  }
  const Glyph& glyph_of(std::uint8_t ch, std::uint8_t attribute) const {
    return styles_[attribute].invisible ? invisible_glyphs_[ch] : glyphs_[ch];
  }
  void put_cell(std::string& out, int row, int col, std::uint8_t ch, std::uint8_t attribute);
  void put_cells(std::string& out, std::span<const ScreenCell> changes);
  void put_in_order(std::string& out, std::span<const ScreenCell> changes);
  template <typename At>
  void put_runs(std::string& out, std::span<const ScreenCell> changes, std::size_t count, At at,
                std::size_t limit);
  void put_row(std::string& out, std::span<const ScreenCell> changes);
  void move_to(std::string& out, int row, int col);
  std::size_t forward_cost(int n);
  void append_forward(std::string& out, int n);
  std::size_t gap_cost(int row, int from, int to, std::size_t limit) const;
  void switch_to(std::string& out, const Rendition& want);
  void reset_rendition(std::string& out, bool colors_follow = false);
  void set_cursor_mode(std::string& out, int mode);
  // cup for a place, made once for each place of the PC's screen and of
  // the front end's rows below it (the key bar, the legend). The view
  // lasts until the next address is made.
  std::string_view address(int row, int col) {
    if (row >= 0 && col >= 0 && row < kept_address_rows && col < pc::video::columns) {
      const std::uint32_t kept =
          addresses_[static_cast<std::size_t>(row * pc::video::columns + col)];
      if (kept & 1) return {address_pool_.data() + (kept >> 9), (kept >> 1) & max_kept_address};
    }
    return make_address(row, col);
  }
  std::string_view make_address(int row, int col);
  // A motion of some columns to the right: its bytes, and their length or
  // unaffordable where the terminal has no such motion.
  struct Forward {
    std::string bytes;
    std::size_t cost = 0;
    bool made = false;
  };
  const Forward& forward(int n);
  const Forward& make_forward(int n, Forward& move);

  TerminalCapabilities caps_;
  pc::Adapter adapter_;
  ColorDepth depth_;
  int rows_ = pc::video::rows, columns_ = pc::video::columns;
  // The PC's cells that the terminal can show, and the row whose last cell
  // scrolls the screen when written (-1: none).
  int cell_rows_ = 0, cell_columns_ = 0, scrolling_row_ = -1;
  std::array<Glyph, 256> glyphs_{};
  std::array<Glyph, 256> invisible_glyphs_{};
  // What each attribute looks like on this terminal, and the rendition its
  // cells need (the character set aside, which the glyph decides): worked
  // out once, not for every cell sent.
  std::array<pc::CellStyle, 256> styles_{};
  std::array<Rendition, 256> renditions_{};

  int cursor_row_ = -1, cursor_col_ = -1;  // -1: unknown
  Rendition current_;
  int cursor_mode_ = cursor_unknown;
  // Whether cnorm must come before cvvis to show a hidden cursor: not where
  // cvvis sets every mode that cnorm sets (xterm's), so that nothing sent
  // is undone at once.
  bool normal_before_very_visible_ = true;
  FrontBuffer shown_;
  // put_row's working space, kept so that a row allocates nothing.
  std::vector<Rendition> row_renditions_;
  std::vector<std::size_t> row_cell_passes_, row_by_pass_, row_pass_ends_;
  std::string row_in_order_, row_by_rendition_;
  // cup strings, made when first needed, one after another in one string:
  // for each place where its string starts (bits 9 up), its length (bits
  // 1-8) and whether it is made (bit 0). Small, so that the encoder's pages
  // are few to touch at start-up.
  static constexpr std::size_t max_kept_address = 0xFF, max_pool = 0x7FFFFF;
  static constexpr int kept_address_rows = pc::video::rows + 8;
  std::array<std::uint32_t, kept_address_rows * pc::video::columns> addresses_{};
  std::string address_pool_;
  // cuf strings, made when first needed.
  std::array<Forward, pc::video::columns + 1> forwards_{};
  bool own_background_ = false;
};

}  // namespace host
