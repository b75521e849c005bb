// Where the terminal has no alternate screen, calbrix draws on the shell's
// own screen: what the shell showed is scrolled up into the scrollback
// first, so that none of its lines is lost. calbrix runs on a
// pseudo-terminal of the test's own and its output is played into
// libvterm, which, as xterm does, keeps only the lines that scroll off the
// top: a clear loses what the screen showed (tmux would save it).
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calbrix_process.h"
#include "pty/pty_session.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr int rows = 25, columns = 80;
const auto wait_time = milliseconds(10000);

// A terminal's screen and the lines scrolled off its top, as text.
class Terminal {
 public:
  Terminal() : vt_(vterm_new(rows, columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
      static_cast<Terminal*>(user)->scrolled_.push_back(text_of(cells, cols));
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }

  void take(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  // The scrollback, then the screen.
  std::vector<std::string> lines() const {
    std::vector<std::string> all = scrolled_;
    for (int row = 0; row < rows; ++row) {
      std::vector<VTermScreenCell> cells(columns);
      for (int col = 0; col < columns; ++col) {
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cells[std::size_t(col)]);
      }
      all.push_back(text_of(cells.data(), columns));
    }
    return all;
  }

 private:
  // The line's ASCII, without the blanks at its end.
  static std::string text_of(const VTermScreenCell* cells, int cols) {
    std::string text;
    for (int col = 0; col < cols; ++col) {
      const std::uint32_t ch = cells[col].chars[0];
      text += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::vector<std::string> scrolled_;
};

class ScrollbackTest : public testing::TestWithParam<const char*> {};

// seq 201 260, then calbrix, and quit (Esc s 1 in one write, the fallback's
// Shift-F1 on every terminal): all 60 lines are still there.
TEST_P(ScrollbackTest, TheShellsLinesAreKept) {
  Terminal terminal;
  for (int n = 201; n <= 260; ++n) terminal.take(std::to_string(n) + "\r\n");
  pty::PtyOptions options;
  options.rows = rows;
  options.columns = columns;
  options.term = GetParam();
  std::string error;
  auto session = pty::PtySession::spawn({calbrix_path(), "--turbo"}, options, error);
  ASSERT_TRUE(session) << error;
  ASSERT_TRUE(session->read_until_contains("FUNC:", wait_time)) << "no panel";
  session->read_until_quiet(milliseconds(100), wait_time);
  ASSERT_TRUE(session->write("\x1bs1"));
  const auto status = session->wait_exit(wait_time);
  ASSERT_TRUE(status && status->exited && status->code == 0) << "calbrix did not quit";
  terminal.take(session->output());
  const std::vector<std::string> lines = terminal.lines();
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (int n = 201; n <= 260; ++n) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(n)), lines.end())
        << n << " is lost:\n"
        << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScrollbackTest,
                         testing::Values("vt220", "vt100", "linux", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace e2e
