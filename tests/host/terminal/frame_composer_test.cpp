// The frames the terminal is sent, composed apart from the tty: their order
// (size message, clear, title, key bar, cells, cursor), where a message
// shows, and the picture left after the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "host/terminal/frame_composer.h"
#include "host/terminal/size_message.h"
#include "host/terminal/terminal_title.h"
#include "pc/bios_data_area.h"

namespace {

using host::ColorDepth;
using host::FrameComposer;
using Place = FrameComposer::MessagePlace;
using Cursor = pc::Machine::Cursor;

// Takes positions counted from 0, so the key bar's row 25 is addressed as "\x1b[26;1H".
std::string cup(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

const std::string clear = "\x1b[H\x1b[2J", el = "\x1b[K", title_start = "\x1b]2;";

// xterm's strings, without colours.
host::TerminalCapabilities xterm() {
  // No strings for bold, underline or the alternate set. exit_attributes and original_colors
  // together are 11 bytes, the prefix that stands before a clear in the tests below.
  host::TerminalCapabilities caps;
  caps.cursor_address = cup;
  caps.cursor_forward = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  caps.cursor_forward1 = "\x1b[C";
  caps.carriage_return = "\r";
  caps.clear_screen = clear;
  caps.exit_attributes = "\x1b[m";
  caps.original_colors = "\x1b[39;49m";
  caps.cursor_invisible = "\x1b[?25l";
  caps.cursor_normal = "\x1b[?12l\x1b[?25h";
  caps.cursor_very_visible = "\x1b[?12;25h";
  return caps;
}

// Leaving the two title strings empty is how a terminal without a title is described; the composer
// then has to find another place for messages.
host::FrameStrings strings(bool title) {
  host::FrameStrings s;
  s.clear_to_eol = el;
  if (title) {
    s.title_start = title_start;
    s.title_end = "\x07";
  }
  return s;
}

// Without colours the cells carry no colour strings between them, so the tests can search the
// output for plain text.
FrameComposer composer(bool title) {
  return FrameComposer(xterm(), strings(title), pc::Adapter::mono, ColorDepth::none);
}

// A page of blanks, with `text` at the start of `row`.
std::vector<std::uint8_t> page_with(int row, const std::string& text) {
  // A cell is two bytes, the character and then its attribute. The caller must choose a text that
  // fits on the page from the given row on.
  std::vector<std::uint8_t> page(pc::video::rows * pc::video::columns * 2);
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // For row 3, column 0 this is (3 * 80 + 0) * 2 = 480, the character byte; the attribute after
    // it stays 0x07.
    page[(std::size_t(row) * pc::video::columns + i) * 2] = static_cast<std::uint8_t>(text[i]);
  }
  return page;
}

const Cursor hidden{0, 0, 0x20, 0, false};

TEST(FrameComposer, AFrameIsClearTitleKeyBarCellsInThatOrder) {
  FrameComposer c = composer(true);
  const std::vector<std::uint8_t> page = page_with(3, "PC");
  // 26 rows leave one below the PC's 25, and that is where the key bar goes.
  const std::string out = c.compose({page, hidden, 26, 80, "the title", ""});
  const std::size_t at_clear = out.find(clear), at_title = out.find(title_start + "the title\x07"),
                    at_bar = out.find(cup(25, 0) + "F1 Help"), at_cells = out.find("PC");
  // These have to stop the test: npos is the largest value, so a missing key bar or missing cells
  // would pass the comparisons of order below.
  ASSERT_NE(at_bar, std::string::npos) << out;
  ASSERT_NE(at_cells, std::string::npos) << out;
  // The clear is preceded by just the reset of attributes and colours, 11 bytes.
  EXPECT_EQ(at_clear, std::string("\x1b[m\x1b[39;49m").size()) << "the clear first";
  EXPECT_LT(at_clear, at_title);
  EXPECT_LT(at_title, at_bar);
  EXPECT_LT(at_bar, at_cells);
  // Nothing changed: nothing sent.
  EXPECT_EQ(c.compose({page, hidden, 26, 80, "the title", ""}), "");
}

// The key bar and the legend's rows are drawn when what they show changes,
// and only then: a text cut at the margin is drawn again only when the
// part shown changes, a text shown whole not at all.
TEST(FrameComposer, TheBarAndTheLegendAreDrawnOnlyWhenWhatTheyShowChanges) {
  FrameComposer c = composer(false);
  const std::vector<std::uint8_t> page = page_with(0, "");
  const std::string long_text(100, 'a');
  const std::string cut(79, 'a');
  std::vector<std::string> legend = {"one", "two", long_text + "x", "four"};
  const auto frame = [&](std::string_view bar) {
    return c.compose({page, hidden, 30, 80, "t", "", bar, legend});
  };
  const std::string first = frame("the context");
  EXPECT_NE(first.find(cup(25, 0) + "the context" + el), std::string::npos) << first;
  EXPECT_NE(first.find(cup(28, 0) + cut + el), std::string::npos) << first;
  EXPECT_EQ(frame("the context"), "");
  // Past the margin, the texts change where nothing of them shows.
  legend[2] = long_text + "y";
  EXPECT_EQ(frame(long_text), cup(25, 0) + cut + el);
  EXPECT_EQ(frame(long_text + "z"), "");
  // The part shown of a text given as it shows already is the same.
  legend[2] = cut;
  EXPECT_EQ(frame(cut), "");
  legend[3] = "4";
  EXPECT_EQ(frame(cut), cup(29, 0) + "4" + el);
  EXPECT_EQ(frame(""),
            cup(25, 0) + "F1 Help  Shift-F1 Quit  Esc 1..0 = F1..F10  Esc s 1 = Shift-F1" + el);
}

struct PlaceCase {
  int rows;
  bool title;
  Place place;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.rows << " rows" << (c.title ? " with a title" : "");
}

class MessagePlaceTest : public testing::TestWithParam<PlaceCase> {};

// The order of preference is a spare row, then the title, then the PC's own bottom row.
TEST_P(MessagePlaceTest, IsTheBarTheTitleOrThePcsBottomRow) {
  FrameComposer c = composer(GetParam().title);
  const std::vector<std::uint8_t> page = page_with(0, "");
  // The place depends on the terminal's size, which the composer learns from this call, so it
  // comes before the question.
  c.compose({page, hidden, GetParam().rows, 80, "t", ""});
  EXPECT_EQ(c.message_place(), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MessagePlaceTest,
                         testing::Values(PlaceCase{26, true, Place::key_bar},
                                         PlaceCase{26, false, Place::key_bar},
                                         PlaceCase{25, true, Place::title},
                                         PlaceCase{25, false, Place::over_screen},
                                         PlaceCase{24, false, Place::over_screen}));

// Without a spare row and a title, the message covers the PC's bottom row
// while it is said; then that row's cells come back, and nothing else is
// sent.
TEST(FrameComposer, AMessageOverThePcsBottomRowGivesItsCellsBack) {
  // At 24 rows the PC's last row does not fit, and the row covered is the last one shown, 23
  // instead of 24.
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    const int bottom = rows - 1;
    FrameComposer c = composer(false);
    const std::vector<std::uint8_t> page = page_with(bottom, "bottom row");
    const Cursor on_bottom{bottom, 3, 6, 7, true};
    // Ends with a visible cursor at column 3 of the bottom row. That is why a plain "\r" is enough
    // to start the message.
    c.compose({page, on_bottom, rows, 80, "t", ""});
    const std::string said = c.compose({page, on_bottom, rows, 80, "t", "the hint"});
    // The cursor is hidden before the text, and el wipes what the row still shows to the right of
    // the message.
    EXPECT_EQ(said, "\x1b[?25l\rthe hint" + el) << "the cursor hidden under it first";
    EXPECT_EQ(c.compose({page, on_bottom, rows, 80, "t", "the hint"}), "") << "said once";
    // The PC writes under the message: not shown until the message ends.
    const std::vector<std::uint8_t> changed = page_with(bottom, "bottom ROW");
    EXPECT_EQ(c.compose({changed, on_bottom, rows, 80, "t", "the hint"}), "");
    // The whole row is sent, not just the three changed letters, because the message and the erase
    // have overwritten it: 10 characters and 70 blanks make the 80 columns. The cursor goes back
    // to its place before it is shown again.
    const std::string back = c.compose({changed, on_bottom, rows, 80, "t", ""});
    EXPECT_EQ(back, "\rbottom ROW" + std::string(70, ' ') + cup(bottom, 3) + "\x1b[?12l\x1b[?25h");
  }
}

// The message covers its row alone: elsewhere what the terminal shows is
// still known, so a short stretch between two changes is printed again
// rather than jumped.
TEST(FrameComposer, AMessageOverThePcsBottomRowLeavesTheOtherRowsKnown) {
  FrameComposer c = composer(false);
  c.compose({page_with(0, "abc"), hidden, 25, 80, "t", ""});
  c.compose({page_with(0, "abc"), hidden, 25, 80, "t", "the hint"});
  EXPECT_EQ(c.compose({page_with(0, "xbz"), hidden, 25, 80, "t", "the hint"}), cup(0, 0) + "xbz");
}

TEST(FrameComposer, AMessageWithATitleGoesIntoTheTitleAndLeavesTheCells) {
  FrameComposer c = composer(true);
  const std::vector<std::uint8_t> page = page_with(24, "bottom row");
  c.compose({page, hidden, 25, 80, "the title", ""});
  // Comparing the whole output proves that no cell is sent, although the bottom row has text.
  EXPECT_EQ(c.compose({page, hidden, 25, 80, "the title", "the hint"}),
            title_start + "the hint\x07");
  // An empty message means that it is over, and the composer puts the usual title back by itself.
  EXPECT_EQ(c.compose({page, hidden, 25, 80, "the title", ""}), title_start + "the title\x07");
}

// Where a frame's text reaches on `row`: one past the last character
// printed there (a UTF-8 character is one), counted from each cursor
// address; and the last column any cursor address goes to, on any row.
struct Reach {
  int printed = 0, addressed = 0;
};

Reach reach(const std::string& out, int row) {
  Reach r;
  int at_row = -1, col = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) ||
                                  out[end] == ';' || out[end] == '?')) {
        ++end;
      }
      if (end < out.size() && out[end] == 'H') {
        at_row = col = 1;
        std::sscanf(out.c_str() + i + 2, "%d;%d", &at_row, &col);
        r.addressed = std::max(r.addressed, col--);
        --at_row;
      }
      i = end;
    } else if (byte == '\r') {
      col = 0;
    } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {
      if (at_row == row) r.printed = std::max(r.printed, ++col);
    }
  }
  return r;
}

// A terminal without el has the rest of the key bar's row and of the hint's
// padded with blanks: however the text's bytes count (accents where the
// locale shows only ASCII, stray continuation bytes in UTF-8, more than
// fits), the bar leaves the last column empty and the hint stops at the
// PC's width, and nothing moves the cursor past the margin.
struct EdgeCase {
  const char* name;
  bool utf8;
  int rows;
  std::string message, bar;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class WithoutElTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(WithoutElTest, TheBarAndTheHintStopAtTheLastColumn) {
  const EdgeCase& c = GetParam();
  host::TerminalCapabilities caps = xterm();
  caps.utf8 = c.utf8;
  FrameComposer composer(caps, {}, pc::Adapter::mono, ColorDepth::none);
  const std::vector<std::uint8_t> page = page_with(0, "");
  const bool bar = c.rows > pc::video::rows;
  const int row = bar ? pc::video::rows : c.rows - 1, last = bar ? 79 : 80;
  composer.compose({page, hidden, c.rows, 80, "t", ""});
  for (const std::string& message : {c.message, std::string("short"), c.message, std::string()}) {
    SCOPED_TRACE(message);
    const std::string out = composer.compose({page, hidden, c.rows, 80, "t", message, c.bar});
    const Reach r = reach(out, row);
    EXPECT_LE(r.printed, last) << out;
    EXPECT_LE(r.addressed, 80) << out;
  }
}

const std::string accents = [] {
  std::string s;
  for (int i = 0; i < 49; ++i) s += "\u00e9";
  return s + "x";
}();

INSTANTIATE_TEST_SUITE_P(
    FrameComposer, WithoutElTest,
    testing::Values(EdgeCase{"AccentsSaidOnTheBarInAscii", false, 26, accents, ""},
                    EdgeCase{"AccentsOfTheContextInAscii", false, 26, "", accents},
                    EdgeCase{"ContinuationBytesSaidInUtf8", true, 26, std::string(99, '\x80'), ""},
                    EdgeCase{"ContextOf100Columns", true, 26, "", std::string(100, 'c')},
                    EdgeCase{"HintOf85Columns", true, 25, std::string(85, 'h'), ""},
                    EdgeCase{"HintOfAccentsInAscii", false, 25, accents, ""}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(FrameComposer, TooSmallShowsTheSizeMessageOnceAndTheTitle) {
  FrameComposer c = composer(true);
  const std::vector<std::uint8_t> page = page_with(0, "PC");
  // 10 rows and 40 columns are below the 24 and 80 needed. The message gives columns first, "40 x
  // 10.", the reverse of the order of the arguments.
  const std::string out = c.compose({page, hidden, 10, 40, "the title", ""});
  EXPECT_NE(out.find(title_start + "the title\x07"), std::string::npos);
  EXPECT_NE(out.find("80 x 24."), std::string::npos) << out;
  EXPECT_NE(out.find("40 x 10."), std::string::npos) << out;
  // The page has "PC" in its first row, so finding it would mean that cells were sent along with
  // the size message.
  EXPECT_EQ(out.find("PC"), std::string::npos);
  EXPECT_EQ(c.compose({page, hidden, 10, 40, "the title", ""}), "");
  // Large enough again: cleared, every cell sent.
  const std::string again = c.compose({page, hidden, 25, 80, "the title", ""});
  // The page is the same as before, but the size message has taken its place on the screen. The
  // composer must start over with a clear instead of sending a difference.
  EXPECT_EQ(again.find("\x1b[m\x1b[39;49m" + clear), 0u) << again;
  EXPECT_NE(again.find("PC"), std::string::npos);
}

// The sizes, needed and had, whole in every form, on no more rows than the
// terminal has, and no line wider than it.
class SizeMessageTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SizeMessageTest, ShowsBothSizesWrappedToTheWidth) {
  // The parameter holds columns first, while size_message_lines takes rows first, for both the
  // size at hand and the size needed.
  const auto [columns, rows] = GetParam();
  const std::vector<std::string> lines = host::size_message_lines(rows, columns, 24, 80);
  std::string all;
  for (const std::string& line : lines) {
    EXPECT_LE(static_cast<int>(line.size()), columns) << line;
    all += line + " ";
  }
  // Blanks are dropped so that "80 x 24" and "80x24" both match, also where a line ends inside a
  // size.
  all.erase(std::remove(all.begin(), all.end(), ' '), all.end());
  // Narrower terminals are held to the width alone. At 11 columns and one row, both sizes have to
  // share a single line.
  if (columns >= 11 && rows >= 1) {
    EXPECT_LE(static_cast<int>(lines.size()), rows);
    EXPECT_NE(all.find("80x24"), std::string::npos) << all;
    EXPECT_NE(all.find(std::to_string(columns) + "x" + std::to_string(rows)), std::string::npos)
        << all;
  }
}

// 79 x 25 is short by one column and 200 x 23 by one row, so the message is also tested where the
// other dimension is ample.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeMessageTest,
                         testing::Values(std::pair{40, 10}, std::pair{79, 25}, std::pair{200, 23},
                                         std::pair{20, 4}, std::pair{12, 2}, std::pair{11, 1},
                                         std::pair{3, 3}, std::pair{1, 1}));

// The first line is 36 characters long. "80" alone would still fit, at 39, but the whole size
// would need 45, so it moves to the next line unbroken.
TEST(SizeMessage, At40x10ItWrapsBetweenWords) {
  EXPECT_EQ(host::size_message_lines(10, 40, 24, 80),
            (std::vector<std::string>{"calbrix needs a terminal of at least", "80 x 24.",
                                      "This one is 40 x 10.", "Please make it larger."}));
}

// After the end: the PC's rows as lines from where the shell's cursor
// stands, no cursor address among them, the cursor at the PC's column.
TEST(FrameComposer, ThePictureLeftIsPrintedAsLines) {
  FrameComposer c = composer(false);
  std::vector<std::uint8_t> page = page_with(0, "first");
  // Uses each letter's place in the alphabet as a column of row 2: 't' is 19, so its 'x' goes to
  // byte (2 * 80 + 19) * 2 = 358.
  for (const char ch : std::string("third")) page[(2 * 80 + std::size_t(ch - 'a')) * 2] = 'x';
  const std::string out = c.picture_lines(page, Cursor{4, 2, 6, 7, true}, false);
  EXPECT_EQ(out.find("\x1b[H"), std::string::npos);
  // The page holds lower-case letters and blanks, so a capital H could come only from a cursor
  // address.
  EXPECT_EQ(out.find('H'), std::string::npos) << "no address: " << out;
  // Attributes are reset before the line break, so a line scrolled in does not take on the colours
  // of the last cell.
  const std::string lines_end = "\x1b[m\x1b[39;49m\r\n";
  // The blank row 1 gives a bare line end: blanks up to the margin are not printed.
  EXPECT_EQ(out.find("first" + lines_end + lines_end), out.find("first")) << out;
  // Rows 0 to 3 end with a line break, and row 4, where the cursor belongs, does not.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << "down to the cursor's row";
  EXPECT_TRUE(out.ends_with("\r\n\x1b[2C")) << out;
  // On a terminal one column wide that wraps at once: no cell, no motion.
  FrameComposer narrow(
      [] {
        host::TerminalCapabilities caps = xterm();
        caps.defers_wrap = false;
        return caps;
      }(),
      strings(false), pc::Adapter::mono, ColorDepth::none);
  // Tells the composer the size. One column that wraps at once has no cell that can be filled
  // without moving on to the next line.
  narrow.compose({page, hidden, 1, 1, "t", ""});
  EXPECT_EQ(narrow.picture_lines(page, Cursor{4, 2, 6, 7, true}, false).find("first"),
            std::string::npos);
  // Without an alternate screen: from the top of a cleared screen.
  EXPECT_EQ(c.picture_lines(page, Cursor{4, 2, 6, 7, true}, true).find(clear), 11u);
}

// One terminal name, with the answer expected from both keeps_title_stack and title_strings.
struct TitleCase {
  const char* term;
  bool inside_tmux;
  bool title;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.term << (c.inside_tmux ? " in tmux" : "");
}

class TitleTable : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTable, SetsATitleOnlyWhereItComesBack) {
  const TitleCase& c = GetParam();
  const host::TitleStrings s = host::title_strings(c.term, c.inside_tmux, "", "");
  EXPECT_EQ(host::keeps_title_stack(c.term, c.inside_tmux), c.title);
  // The four strings belong together: a title that could be set but not restored would stay behind
  // after the program, so one missing string counts as having no title.
  EXPECT_EQ(s.push.empty() || s.pop.empty() || s.start.empty() || s.end.empty(), !c.title);
  if (c.title) {
    // In order: save the title, restore it, begin a new one, end it.
    EXPECT_EQ(s.push + s.pop + s.start + s.end, "\x1b[22;0t\x1b[23;0t\x1b]2;\x07");
  }
}

// A name has to match as a whole word, up to its end or a separator: "kitty-direct" counts and
// "kittynot" does not. The screen names with a suffix are accepted inside tmux, and plain "screen"
// outside it is not.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TitleTable,
    testing::Values(TitleCase{"xterm", false, true}, TitleCase{"xterm-256color", false, true},
                    TitleCase{"xterm-kitty", false, true}, TitleCase{"kitty", false, true},
                    TitleCase{"kitty-direct", false, true}, TitleCase{"kittynot", false, false},
                    TitleCase{"tmux-256color", false, true},
                    TitleCase{"screen-256color", true, true},
                    TitleCase{"screen.xterm-256color", true, true},
                    TitleCase{"screen", false, false}, TitleCase{"alacritty", false, true},
                    TitleCase{"st-256color", false, false}, TitleCase{"st", false, false},
                    TitleCase{"stterm-256color", false, false},
                    TitleCase{"rxvt-unicode-256color", false, false},
                    TitleCase{"linux", false, false}, TitleCase{"vt100", false, false},
                    TitleCase{"xtermnot", false, false}, TitleCase{"", false, false}));

}  // namespace
