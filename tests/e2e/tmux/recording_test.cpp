// calbrix --record in a real terminal (tmux): the recording, replayed by
// libvterm, shows what the terminal showed; F12 writes a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calbrix_process.h"
#include "json_reader.h"
#include "snapshot_text.h"
#include "support/picture_reader.h"
#include "terminal_cells.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

using std::chrono::seconds;

constexpr int pane_rows = 26, pane_columns = 80;
constexpr int picture_rows = 18;  // what calbrix leaves above the prompt

std::string utf8(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

int color_number(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -2;
}

// What a recording's events do to a terminal: checks every line (the
// header, then [time, "o"|"r", text]) and replays them in libvterm.
struct Replay {
  TerminalGrid grid;
  std::string error;  // the first line that is not a valid recording
  int width = 0, height = 0;
  std::string output;  // every "o" event's bytes
};

Replay replay(const std::string& path) {
  Replay r;
  const std::vector<std::string> lines = split_lines(read_text_file(path));
  if (lines.empty()) {
    r.error = "empty";
    return r;
  }
  const auto header = parse_json(lines[0], &r.error);
  if (!header || !header->find("version") || header->find("version")->number != "2" ||
      !header->find("width") || !header->find("height") || !header->find("timestamp")) {
    r.error = "bad header: " + lines[0];
    return r;
  }
  r.width = std::stoi(header->find("width")->number);
  r.height = std::stoi(header->find("height")->number);
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(r.height, r.width), vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  double last_time = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto event = parse_json(lines[i], &r.error);
    if (!event || event->array.size() != 3 || event->array[0].number.empty() ||
        event->array[2].type != JsonValue::Type::string) {
      r.error = "bad event on line " + std::to_string(i + 1) + ": " + lines[i];
      return r;
    }
    const double time = std::stod(event->array[0].number);
    if (time < last_time) r.error = "time goes back on line " + std::to_string(i + 1);
    last_time = time;
    const std::string& kind = event->array[1].string;
    const std::string& data = event->array[2].string;
    if (kind == "o") {
      vterm_input_write(vt.get(), data.data(), data.size());
      r.output += data;
    } else if (kind == "r") {
      r.width = std::stoi(data.substr(0, data.find('x')));
      r.height = std::stoi(data.substr(data.find('x') + 1));
      vterm_set_size(vt.get(), r.height, r.width);
    } else {
      r.error = "unknown event on line " + std::to_string(i + 1);
    }
  }
  for (int row = 0; row < r.height; ++row) {
    std::vector<TerminalCell>& cells = r.grid.emplace_back();
    for (int col = 0; col < r.width; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      TerminalCell c;
      c.glyph = cell.chars[0] ? utf8(cell.chars[0]) : " ";
      c.fg = color_number(cell.fg, true);
      c.bg = color_number(cell.bg, false);
      c.bold = cell.attrs.bold;
      c.blink = cell.attrs.blink;
      c.underline = cell.attrs.underline != 0;
      c.reverse = cell.attrs.reverse;
      cells.push_back(c);
    }
  }
  return r;
}

std::string grid_text(const TerminalGrid& grid) {
  std::string text;
  for (const auto& row : grid) {
    for (const TerminalCell& cell : row) text += cell.glyph;
    text += '\n';
  }
  return text;
}

class RecordingTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// calbrix recording into the pane's directory, its status after it.
std::string recorded_command(const std::string& cast, const std::string& dir) {
  return shell_quote(calbrix_path()) + " --record " + shell_quote(cast) + " --shot-dir " +
         shell_quote(dir) + "; echo status=$?; exec sleep 3600";
}

std::vector<std::string> pngs_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("calbrix-") && name.ends_with(".png")) names.push_back(name);
  }
  return names;
}

// A key ends the title; once the screen has settled the panel waits for
// keys, and 1234h is entered.
bool enter_1234(const TmuxPane& pane) {
  if (!pane.wait_for_text("C A L B R I X")) return false;
  pane.send_keys({"Enter"});
  std::string before;
  const bool settled = TmuxPane::wait_until([&] {
    const std::string now = pane.capture();
    const bool same = now == before && now.find("C A L B R I X") == std::string::npos;
    before = now;
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return same;
  });
  if (!settled) return false;
  pane.send_keys({"1", "2", "3", "4", "Enter"});
  return pane.wait_for_text("4660");
}

TEST_F(RecordingTest, ReplaysToTheScreenTheTerminalShowedAndF12TakesAScreenshot) {
  PaneOptions options;
  options.height = pane_rows;
  TmuxPane pane(recorded_command("session.cast", "."), options);
  const std::string cast = pane.dir() + "/session.cast";
  ASSERT_TRUE(enter_1234(pane));

  // While calbrix runs, the recording so far replays to the pane's screen.
  std::string why;
  TmuxPane::wait_until([&] {
    const Replay r = replay(cast);
    why = r.error.empty() ? compare_grids(r.grid, parse_capture(pane.capture(true)), pane_rows)
                          : r.error;
    return why.empty();
  });
  EXPECT_EQ(why, "");
  const Replay running = replay(cast);
  EXPECT_EQ(running.width, pane_columns);
  EXPECT_EQ(running.height, pane_rows);
  EXPECT_NE(grid_text(running.grid).find("4660"), std::string::npos) << grid_text(running.grid);

  pane.send_keys({"F12"});
  ASSERT_TRUE(pane.wait_for_text("Screenshot saved: calbrix-"));
  const std::vector<std::string> shots = pngs_in(pane.dir());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(pane.capture().find(shots[0]), std::string::npos) << "the bar names the file";
  // The PC's screen as headless calbrix pictures it after the same keys.
  const std::string headless_png = pane.dir() + "/headless.png";
  const ProcessResult headless =
      run_calbrix({"--headless", "--keys", "Enter 1 2 3 4 Enter snap", "--png", headless_png});
  ASSERT_EQ(headless.exit_status, 0) << headless.err;
  const auto shot = test_pictures::read_png(pane.dir() + "/" + shots[0]);
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.height, 400);
  EXPECT_TRUE(shot.rgba == test_pictures::read_png(headless_png).rgba)
      << "the screenshot is not the headless picture of the same keys";

  pane.send_keys({"S-F1"});
  ASSERT_TRUE(pane.wait_for_text("status=0"));
  // After the end: the picture left on the normal screen, as replayed.
  const Replay ended = replay(cast);
  ASSERT_EQ(ended.error, "");
  EXPECT_EQ(compare_grids(ended.grid, parse_capture(pane.capture(true)), picture_rows, false), "");
}

// Under a file-size limit (ulimit -f 1: 1 KiB) the recording stops when
// it reaches it, the session goes on, F12 says the screenshot was not
// saved, and the status at the end is 1 with the reason.
TEST_F(RecordingTest, AFileSizeLimitStopsTheRecordingNotTheSession) {
  PaneOptions options;
  options.height = pane_rows;
  TmuxPane pane("ulimit -f 1; " + recorded_command("session.cast", "."), options);
  ASSERT_TRUE(enter_1234(pane));
  pane.send_keys({"F12"});
  EXPECT_TRUE(pane.wait_for_text("Screenshot not saved: File too large"));
  EXPECT_TRUE(pngs_in(pane.dir()).empty());
  pane.send_keys({"S-F1"});
  ASSERT_TRUE(pane.wait_for_text("status=1"));
  EXPECT_NE(pane.capture().find("stopped: File too large"), std::string::npos) << pane.capture();
  EXPECT_LE(std::filesystem::file_size(pane.dir() + "/session.cast"), 1024u);
}

struct EndingCase {
  const char* name;
  int signal;
  const char* shell_says = nullptr;  // the shell's line about a crash
};

// The pane's screen without the lines the shell wrote after calbrix ended
// (its word on a crash, the status), which no recording of calbrix holds.
TerminalGrid without_shell_lines(TerminalGrid grid, const EndingCase& c) {
  for (auto& row : grid) {
    std::string text;
    for (const TerminalCell& cell : row) text += cell.glyph;
    if (text.starts_with("status=") || (c.shell_says && text.starts_with(c.shell_says))) {
      for (TerminalCell& cell : row) cell = TerminalCell{" "};
    }
  }
  return grid;
}

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordingEndingTest : public RecordingTest, public testing::WithParamInterface<EndingCase> {};

// Ended by a signal, noted or a crash, the recording is valid and holds the
// bytes that gave the terminal back, so it replays to what the pane shows.
TEST_P(RecordingEndingTest, LeavesAValidRecordingThatGivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  PaneOptions options;
  options.height = pane_rows;
  TmuxPane pane(recorded_command("session.cast", "."), options);
  const std::string cast = pane.dir() + "/session.cast";
  ASSERT_TRUE(pane.wait_for_text("C A L B R I X"));
  int pid = 0;
  ASSERT_TRUE(
      TmuxPane::wait_until([&] { return (pid = child_pid(pane.shell_pid(), "calbrix")) != 0; }));
  ASSERT_EQ(kill(pid, c.signal), 0);
  ASSERT_TRUE(pane.wait_for_text("status=" + std::to_string(128 + c.signal)));
  const Replay ended = replay(cast);

  ASSERT_EQ(ended.error, "");
  EXPECT_NE(ended.output.find("\x1B[?1049l"), std::string::npos) << "the normal screen again";
  EXPECT_EQ(compare_grids(ended.grid, without_shell_lines(parse_capture(pane.capture(true)), c),
                          pane_rows, false),
            "");
}

INSTANTIATE_TEST_SUITE_P(Signals, RecordingEndingTest,
                         testing::Values(EndingCase{"Term", SIGTERM}, EndingCase{"Hup", SIGHUP},
                                         EndingCase{"Int", SIGINT},
                                         EndingCase{"SegvCrash", SIGSEGV, "Segmentation fault"},
                                         EndingCase{"AbrtCrash", SIGABRT, "Aborted"}),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                           return std::string(info.param.name);
                         });

// A resize is an "r" event: the recording replays, at the new size, to
// what the pane shows after calbrix has drawn for it.
TEST_F(RecordingTest, AResizeIsRecordedAndReplaysAtTheNewSize) {
  PaneOptions options;
  options.height = pane_rows;
  TmuxPane pane(recorded_command("session.cast", "."), options);
  const std::string cast = pane.dir() + "/session.cast";
  ASSERT_TRUE(enter_1234(pane));
  pane.resize(100, 30);
  std::string why;
  TmuxPane::wait_until([&] {
    const Replay r = replay(cast);
    why = !r.error.empty() ? r.error
          : r.width != 100 || r.height != 30
              ? "replayed at " + std::to_string(r.width) + "x" + std::to_string(r.height)
              : compare_grids(r.grid, parse_capture(pane.capture(true)), 30);
    return why.empty();
  });
  EXPECT_EQ(why, "");
  EXPECT_NE(read_text_file(cast).find("\"r\", \"100x30\"]"), std::string::npos);
  pane.send_keys({"S-F1"});
  EXPECT_TRUE(pane.wait_for_text("status=0"));
}

// A screenshot that cannot be written is said on the key bar, and nothing
// else changes: the picture above the bar stays, the next keys are the
// program's.
TEST_F(RecordingTest, AScreenshotThatCannotBeWrittenIsSaidAndChangesNothing) {
  PaneOptions options;
  options.height = pane_rows;
  // The folder is there at the start (where it is checked) and gone by the
  // time F12 is pressed.
  char folder[] = "/tmp/calbrix-shots-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  TmuxPane pane(shell_quote(calbrix_path()) + " --shot-dir " + shell_quote(folder) +
                    "; echo status=$?; exec sleep 3600",
                options);
  ASSERT_TRUE(enter_1234(pane));
  ASSERT_EQ(rmdir(folder), 0);
  const std::vector<std::string> before = split_lines(pane.capture());
  pane.send_keys({"F12"});
  ASSERT_TRUE(pane.wait_for_text("Screenshot not saved: No such file or directory"));
  const std::vector<std::string> after = split_lines(pane.capture());
  ASSERT_GE(before.size(), 25u);
  ASSERT_GE(after.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 25),
            std::vector<std::string>(before.begin(), before.begin() + 25));
  pane.send_keys({"5", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("+0000000005"));
  pane.send_keys({"S-F1"});
  EXPECT_TRUE(pane.wait_for_text("status=0"));
}

TEST(RecordingCommandLine, AFileThatCannotBeCreatedStopsBeforeTheTerminalIsTaken) {
  PaneOptions options;
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(recorded_command("/nonexistent/dir/session.cast", "."), options);
  ASSERT_TRUE(pane.wait_for_text("status=2"));
  EXPECT_NE(pane.capture().find("cannot record to /nonexistent/dir/session.cast: No such file"),
            std::string::npos)
      << pane.capture();
}

// A recording that fails on the way (a full disk) does not stop the
// session; it is said after the end, with status 1.
TEST_F(RecordingTest, AFailedRecordingIsSaidAfterTheEndWithStatus1) {
  TmuxPane pane(recorded_command("/dev/full", "."));
  ASSERT_TRUE(pane.wait_for_text("C A L B R I X"));
  pane.send_keys({"S-F1"});
  ASSERT_TRUE(pane.wait_for_text("status=1"));
  EXPECT_NE(
      pane.capture().find("calbrix: the recording /dev/full stopped: No space left on device"),
      std::string::npos)
      << pane.capture();
}

}  // namespace
}  // namespace e2e
