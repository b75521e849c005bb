// calbrix in a real terminal (tmux): typed at with send-keys, read back with
// capture-pane, and compared cell for cell with what the headless front end
// shows after the same keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calbrix_process.h"
#include "host/terminal/key_decoder.h"
#include "snapshot_text.h"
#include "terminal_cells.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int title_rows = 18;  // the picture left above the prompt

std::vector<Snapshot> headless(const std::string& script,
                               const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--headless", "--format", "json", "--keys", script};
  args.insert(args.end(), options.begin(), options.end());
  const ProcessResult run = run_calbrix(args);
  if (run.exit_status != 0) throw std::runtime_error("headless run failed: " + run.err);
  return parse_snapshots(run.out);
}

// How the pane is expected to draw the PC's screen.
struct Look {
  host::ColorDepth depth = host::ColorDepth::xterm256;
  bool mono = false;
};

// calbrix in a pane, between two records of the terminal's modes, with its
// exit status printed after it (on the prompt's row). `prefix` is shell
// text put before calbrix's path (a command and ';', or NAME=value).
class Calbrix {
 public:
  explicit Calbrix(const std::vector<std::string>& args = {}, const PaneOptions& options = {},
                   const std::string& prefix = "")
      : pane_(command(args, prefix), options), rows_(std::min(options.height, screen_rows)) {}

  TmuxPane& pane() { return pane_; }
  int pid() const {
    int pid = 0;
    TmuxPane::wait_until([&] { return (pid = child_pid(pane_.shell_pid(), "calbrix")) != 0; });
    return pid;
  }

  // Waits until the pane shows the snapshot (screen and cursor); the
  // differences if it never does.
  std::string wait_to_show(const Snapshot& expected, const Look& look = {},
                           milliseconds timeout = seconds(10)) {
    const TerminalGrid want = expected_grid(expected, look.depth, look.mono);
    std::string why;
    TmuxPane::wait_until(
        [&] {
          why = compare_grids(want, parse_capture(pane_.capture(true)), rows_);
          if (why.empty()) why = cursor_difference(expected);
          return why.empty();
        },
        timeout);
    return why;
  }

  // After calbrix ended: its status line, and what it left.
  std::string wait_for_status() {
    std::string line;
    TmuxPane::wait_until([&] {
      const std::vector<std::string> lines = split_lines(pane_.capture());
      for (std::size_t r = 0; r < lines.size(); ++r) {
        if (lines[r].starts_with("status=")) {
          line = lines[r].substr(0, lines[r].find(' '));
          status_row_ = static_cast<int>(r);
          return true;
        }
      }
      return false;
    });
    return line;
  }
  int status_row() const { return status_row_; }

  // The terminal is as calbrix found it: line modes, keypad, screen, cursor.
  void expect_terminal_given_back() {
    ASSERT_TRUE(TmuxPane::wait_until(
        [&] { return !read_text_file(pane_.dir() + "/after").empty(); }, seconds(5)));
    EXPECT_EQ(read_text_file(pane_.dir() + "/after"), read_text_file(pane_.dir() + "/before"));
    EXPECT_EQ(pane_.display("#{alternate_on}"), "0");
    EXPECT_EQ(pane_.display("#{cursor_flag}"), "1");
    EXPECT_EQ(pane_.display("#{keypad_flag}#{keypad_cursor_flag}"), "00");
  }

  // Rows 0-17 show the picture of the ended snapshot.
  std::string picture_difference(const Snapshot& ended, const Look& look = {}) {
    return compare_grids(expected_grid(ended, look.depth, look.mono, true),
                         parse_capture(pane_.capture(true)), title_rows, false);
  }

 private:
  std::string command(const std::vector<std::string>& args, const std::string& prefix) {
    std::string line = shell_quote(calbrix_path());
    for (const std::string& arg : args) line += ' ' + shell_quote(arg);
    return "stty -g > before; " + prefix + line +
           "; echo status=$?; stty -g > after; exec sleep 3600";
  }

  std::string cursor_difference(const Snapshot& expected) const {
    const bool visible = pane_.display("#{cursor_flag}") == "1";
    if (visible != expected.visible) {
      return std::string("cursor ") + (visible ? "shown" : "hidden");
    }
    if (!visible || expected.row >= rows_) return "";
    const std::string at = pane_.display("#{cursor_y},#{cursor_x}");
    const std::string want = std::to_string(expected.row) + ',' + std::to_string(expected.col);
    return at == want ? "" : "cursor at " + at + ", expected " + want;
  }

  TmuxPane pane_;
  int rows_;
  int status_row_ = -1;
};

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The keys of a session, in the headless notation; every key of the table
// and the entry keys, through help, key-code capture, the three entries and
// quitting.
const std::vector<std::string> session_keys = {
    "1",     "2",    "3",     "4",         "Enter", "5",     "6",    "Enter", "F2",
    "F2",    "F2",   "F3",    "F4",        "F5",    "F6",    "F7",   "F8",    "F9",
    "F10",   "S-F2", "S-F3",  "S-F4",      "S-F5",  "S-F6",  "S-F7", "S-F8",  "S-F9",
    "S-F10", "C-F2", "A-F1",  "A-F2",      "A-F3",  "A-F4",  "A-F5", "A-F6",  "A-F7",
    "A-F8",  "A-F9", "A-F10", "Enter",     "F1",    "x",     "x",    "C-F1",  "A-F5",
    "%",     "1",    "0",     "1",         "Enter", "F2",    "-",    "4",     "2",
    "Enter", "7",    "8",     "Backspace", "9",     "Enter", "S-F1"};

// The tmux keys that type a key of the headless notation: function keys by
// their xterm sequences, or by the Esc fallback.
std::vector<std::string> tmux_keys(const std::string& key, bool fallback) {
  static const std::vector<std::pair<std::string, std::string>> modifiers = {
      {"S-", "s"}, {"C-", "c"}, {"A-", "a"}, {"", ""}};
  for (const auto& [prefix, letter] : modifiers) {
    if (!key.starts_with(prefix + "F")) continue;
    const int number = std::stoi(key.substr(prefix.size() + 1));
    if (!fallback) return {(prefix == "A-" ? "M-" : prefix) + "F" + std::to_string(number)};
    std::vector<std::string> keys = {"Escape"};
    if (!letter.empty()) keys.push_back(letter);
    keys.push_back(std::to_string(number % 10));
    return keys;
  }
  if (key == "Backspace") return {"BSpace"};
  return {key};
}

struct SessionCase {
  bool fallback;
  int height;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << (c.fallback ? "Esc fallbacks" : "xterm sequences") << " in 80x" << c.height;
}

class KeyTableTest : public TerminalTest, public testing::WithParamInterface<SessionCase> {};

TEST_P(KeyTableTest, EveryKeyShowsWhatHeadlessShows) {
  const SessionCase& c = GetParam();
  std::string script = "snap";
  for (std::size_t i = 0; i + 1 < session_keys.size(); ++i)
    script += " " + session_keys[i] + " snap";
  script += " " + session_keys.back();
  const std::vector<Snapshot> snapshots = headless(script);
  ASSERT_EQ(snapshots.size(), session_keys.size() + 1);

  PaneOptions options;
  options.height = c.height;
  Calbrix calbrix({}, options);
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0]), "") << "at start";
  for (std::size_t i = 0; i < session_keys.size(); ++i) {
    std::vector<std::string> keys = {"--"};
    for (const std::string& k : tmux_keys(session_keys[i], c.fallback)) keys.push_back(k);
    calbrix.pane().send_keys(keys);
    if (i + 1 == session_keys.size()) break;
    ASSERT_EQ(calbrix.wait_to_show(snapshots[i + 1]), "")
        << "after key " << i << ", " << session_keys[i];
  }
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
  EXPECT_EQ(calbrix.status_row(), title_rows) << "the prompt's row";
  EXPECT_EQ(calbrix.picture_difference(snapshots.back()), "");
  calbrix.expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Terminal, KeyTableTest,
                         testing::Values(SessionCase{false, 25}, SessionCase{true, 25},
                                         SessionCase{false, 24}, SessionCase{true, 24},
                                         SessionCase{true, 26}),
                         [](const testing::TestParamInfo<SessionCase>& info) {
                           return std::string(info.param.fallback ? "EscFallbacks" : "Xterm") +
                                  "In80x" + std::to_string(info.param.height);
                         });

struct SignalCase {
  const char* name;
  int signal;
  bool leaves_picture;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalTest : public TerminalTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, EndsCleanly) {
  const SignalCase& c = GetParam();
  const std::vector<Snapshot> snapshots = headless("snap");
  Calbrix calbrix;
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  const int pid = calbrix.pid();
  ASSERT_NE(pid, 0);
  ASSERT_EQ(kill(pid, c.signal), 0);
  EXPECT_EQ(calbrix.wait_for_status(), "status=" + std::to_string(128 + c.signal));
  calbrix.expect_terminal_given_back();
  if (c.leaves_picture) {
    EXPECT_EQ(calbrix.status_row(), title_rows);
    EXPECT_EQ(calbrix.picture_difference(snapshots.back()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, SignalTest,
    testing::Values(SignalCase{"Term", SIGTERM, true}, SignalCase{"Int", SIGINT, true},
                    SignalCase{"Hup", SIGHUP, true}, SignalCase{"SegvCrash", SIGSEGV, false},
                    SignalCase{"AbrtCrash", SIGABRT, false}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
  const std::vector<Snapshot> snapshots = headless("snap 7 snap S-F1");
  // A shell with job control, as a person has.
  TmuxPane pane("PS1='$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(pane.wait_for_text("$"));
  pane.send_keys({"-l", shell_quote(calbrix_path())});
  pane.send_keys({"Enter"});
  const TerminalGrid start = expected_grid(snapshots[0], host::ColorDepth::xterm256, false);
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return compare_grids(start, parse_capture(pane.capture(true)), 25).empty(); }));
  pane.send_keys({"7"});
  const TerminalGrid typed = expected_grid(snapshots[1], host::ColorDepth::xterm256, false);
  ASSERT_TRUE(TmuxPane::wait_until(
      [&] { return compare_grids(typed, parse_capture(pane.capture(true)), 25).empty(); }));

  const int pid = child_pid(pane.shell_pid(), "calbrix");
  ASSERT_NE(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(pane.wait_for_text("Stopped"));
  EXPECT_EQ(pane.display("#{alternate_on}#{cursor_flag}#{keypad_flag}"), "010");

  pane.send_keys({"-l", "fg"});
  pane.send_keys({"Enter"});
  EXPECT_TRUE(TmuxPane::wait_until([&] {
    return compare_grids(typed, parse_capture(pane.capture(true)), 25).empty();
  })) << compare_grids(typed, parse_capture(pane.capture(true)), 25);
  EXPECT_EQ(pane.display("#{alternate_on}#{keypad_flag}"), "11");
  // One key at a time: keys that arrive together are type-ahead, and the
  // pass of the first discards the others.
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("WORD #2"));
  pane.send_keys({"S-F1"});
  ASSERT_TRUE(TmuxPane::wait_until([&] { return child_pid(pane.shell_pid(), "calbrix") == 0; }));
  pane.send_keys({"-l", "echo status=$?"});
  pane.send_keys({"Enter"});
  EXPECT_TRUE(pane.wait_for_text("status=0")) << pane.capture();
}

// Stopped where it cannot know (SIGSTOP), calbrix takes the terminal
// again when continued.
TEST_F(TerminalTest, ContinuedAfterAStopItRepaints) {
  const std::vector<Snapshot> snapshots = headless("5 snap");
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  const int pid = calbrix.pid();
  ASSERT_NE(pid, 0);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  calbrix.pane().send_keys({"5"});
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  EXPECT_EQ(calbrix.pane().display("#{alternate_on}#{keypad_flag}"), "11");
}

// Ctrl-L repaints the whole screen, so that text another program wrote on
// the terminal goes, and still reaches the PC: key-code capture shows 260Ch.
TEST_F(TerminalTest, CtrlLRepaintsAndIsStillThePcsKey) {
  const std::vector<Snapshot> snapshots = headless("C-l snap C-F1 C-l snap");
  Calbrix calbrix;
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  {
    std::ofstream tty(pane.display("#{pane_tty}"));
    tty << "\x1b[21;5HA STRAY WRITE" << std::flush;
  }
  ASSERT_TRUE(pane.wait_for_text("A STRAY WRITE"));
  pane.send_keys({"C-l"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  pane.send_keys({"C-F1"});
  ASSERT_TRUE(pane.wait_for_text("Hit any key combination:"));
  pane.send_keys({"C-l"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
  EXPECT_TRUE(pane.wait_for_text("260C")) << pane.capture();
}

TEST_F(TerminalTest, TheSpeakerRingsTheBell) {
  Calbrix calbrix;
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  // The title ends with a beep; a division by zero beeps.
  EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.bells() == 1; }, seconds(5)));
  pane.send_keys({"S-F9"});
  EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.bells() == 2; }, seconds(5)))
      << pane.bells() << " bells";
}

TEST_F(TerminalTest, AHungUpTerminalEndsCalbrix) {
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  const int pid = calbrix.pid();
  ASSERT_NE(pid, 0);
  calbrix.pane().kill_pane();
  EXPECT_TRUE(TmuxPane::wait_until([&] { return kill(pid, 0) != 0; }, seconds(5)))
      << "calbrix still runs after its terminal hung up";
}

TEST_F(TerminalTest, ASmallPaneAsksForRoomUntilResized) {
  const std::vector<Snapshot> snapshots = headless("snap");
  PaneOptions small;
  small.width = 60;
  small.height = 20;
  Calbrix calbrix({}, small);
  TmuxPane& pane = calbrix.pane();
  EXPECT_TRUE(pane.wait_for_text("calbrix needs a terminal of at least 80 x 24."));
  EXPECT_TRUE(pane.wait_for_text("This one is 60 x 20."));

  pane.resize(80, 25);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  pane.resize(79, 25);
  EXPECT_TRUE(pane.wait_for_text("This one is 79 x 25."));
  pane.resize(80, 25);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
}

TEST_F(TerminalTest, UnknownEscapeSequencesAreDroppedWhole) {
  const std::vector<Snapshot> snapshots = headless("7 snap");
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  const std::string esc = "\x1B";
  for (const std::string& unknown :
       {esc + "[201~", esc + "[?1;2c", esc + "[3;7R", esc + "Oz", esc + "[99;99~",
        esc + "[>0;95;0c", esc + "[23;2~", esc + "[1;2;3;4;5;6;7;8X", esc + "O9z"}) {
    calbrix.pane().send_bytes(unknown);
  }
  calbrix.pane().send_keys({"7"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
}

// The bytes the Linux console sends: Shift-F3 (ESC [ 25~, its F13) is Sub
// and Shift-F1 (ESC [ 23~, its F11) quits; a DCS holding a BEL is dropped
// whole to its ST, and the key after it is typed.
TEST_F(TerminalTest, TheLinuxConsolesShiftedKeysAndAStringToItsEnd) {
  const std::vector<Snapshot> snapshots = headless("5 Enter 3 Enter S-F3 snap 7 Enter snap");
  PaneOptions options;
  options.term = "linux";
  Calbrix calbrix({}, options);
  TmuxPane& pane = calbrix.pane();
  const Look linux_look{host::ColorDepth::ansi8, false};
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  for (const char* key : {"5", "Enter", "3", "Enter"}) pane.send_keys({key});
  pane.send_bytes("\x1B[25~");
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0], linux_look), "");
  pane.send_bytes(
      "\x1BP12\x07"
      "34\x1B\\");
  for (const char* key : {"7", "Enter"}) pane.send_keys({key});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1], linux_look), "");
  pane.send_bytes("\x1B[23~");
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
}

// In urxvt F12 sends Shift-F2's bytes and runs Seg; Esc then p takes the
// screenshot.
TEST_F(TerminalTest, InUrxvtEscPTakesTheScreenshotAndF12IsShiftF2) {
  const std::vector<Snapshot> snapshots = headless("S-F2 snap");
  PaneOptions options;
  options.term = "rxvt-unicode-256color";
  Calbrix calbrix({}, options);
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"Escape", "p"});
  const auto screenshots = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pane.dir())) {
      if (entry.path().filename().string().starts_with("calbrix-")) ++count;
    }
    return count;
  };
  EXPECT_TRUE(TmuxPane::wait_until([&] { return screenshots() == 1; })) << screenshots();
  pane.send_bytes("\x1B[24~");
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  EXPECT_EQ(screenshots(), 1);
  pane.send_keys({"S-F1"});
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
}

TEST_F(TerminalTest, CtrlKeysAndTheKeypadAreKeys) {
  // Ctrl-C, Ctrl-Z and Ctrl-\ neither end nor stop calbrix; the keypad's
  // keys come with the keypad's own codes, as key-code capture shows.
  const std::vector<Snapshot> snapshots =
      headless("key:2E03 key:2C1A key:2B1C C-F1 key:4F31 snap C-F1 key:4A2D snap");
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  // One key at a time: keys that arrive together are type-ahead.
  for (const char* key : {"C-c", "C-z", "C-\\", "C-F1"}) calbrix.pane().send_keys({key});
  ASSERT_TRUE(calbrix.pane().wait_for_text("Hit any key combination:"));
  calbrix.pane().send_keys({"KP1"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  calbrix.pane().send_keys({"C-F1"});
  ASSERT_TRUE(calbrix.pane().wait_for_text("Hit any key combination:"));
  calbrix.pane().send_keys({"KP-"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
}

// Keys that arrive together (one send-keys, one write to the terminal) are
// type-ahead in the BIOS buffer, as the same keys in a headless group are:
// the oldest is handled and the pass's flush discards the rest.
struct BurstCase {
  const char* name;
  std::vector<std::string> keys;  // tmux's names, sent at once
  std::string group;              // the same keys in the headless notation
  bool during_title = false;
  int bells = 1;  // the title's beep, and one for a burst that overflows
};

// The bells a burst rings: exactly the title's where nothing overflows. An
// overflowing burst rings one more for each read of the terminal that
// overflows the buffer: one where the keys come in one read, as they do
// unless a busy host splits tmux's write.
bool rang_for(const BurstCase& c, int bells) {
  return c.bells == 1 ? bells == 1 : bells >= c.bells;
}

void PrintTo(const BurstCase& c, std::ostream* os) {
  *os << c.name;
}

class BurstTest : public TerminalTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, ShowsWhatTheHeadlessGroupShows) {
  const BurstCase& c = GetParam();
  const std::vector<Snapshot> snapshots = headless("snap [ " + c.group + " ] snap");
  Calbrix calbrix;
  TmuxPane& pane = calbrix.pane();
  if (c.during_title) {
    ASSERT_TRUE(pane.wait_for_text("C A L B R I X", seconds(5)));
    // The title ends with its beep: none yet, so the keys come while it plays.
    ASSERT_EQ(pane.bells(), 0) << "the title was over";
  } else {
    ASSERT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  }
  std::vector<std::string> keys = {"--"};
  keys.insert(keys.end(), c.keys.begin(), c.keys.end());
  pane.send_keys(keys);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
  EXPECT_TRUE(TmuxPane::wait_until([&] { return rang_for(c, pane.bells()); }, seconds(2)))
      << pane.bells() << " bells";
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, BurstTest,
    testing::Values(
        // The help page's flush discards the x: the page stays.
        BurstCase{"HelpAndX", {"F1", "x"}, "F1 x"},
        // The percent sign discards what is pending: binary entry starts empty.
        BurstCase{"PercentAndDigits", {"%", "1", "0", "1"}, "% 1 0 1"},
        BurstCase{"F5Twice", {"F5", "F5"}, "F5 F5"},
        BurstCase{"F2TwiceDuringTheTitle", {"F2", "F2"}, "F2 F2", true},
        // Entry reads the pending digits; the flush comes only after Enter.
        BurstCase{"DigitsAndEnterDuringTheTitle", {"1", "2", "Enter", "3"}, "1 2 Enter 3", true},
        // 15 fit: the 16th (Enter) and 17th are dropped with one beep for
        // both, as headless counts it; entry still waits with its eight digits.
        BurstCase{"OverflowingTheBuffer",
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f",
                   "Enter", "F5"},
                  "1 2 3 4 5 6 7 8 9 a b c d e f Enter F5",
                  false,
                  2}),
    [](const testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// Pasted text as a headless script types it, one key at each wait: line ends
// are Enter, characters without a key on a US keyboard are left out.
std::string typed_one_by_one(const std::string& text) {
  std::string script;
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      script += " Enter";
    } else if (ch == '\t') {
      script += " Tab";
    } else if (ch >= 0x20 && ch < 0x7F) {
      script += std::string(" \"") + (ch == '"' || ch == '\\' ? "\\" : "") + ch + '"';
    }
  }
  return script;
}

TEST_F(TerminalTest, APasteIsTypedKeyByKeyLosingNothing) {
  // 30 keys from 32 bytes: more than the buffer holds, and each line's
  // first key would flush the rest if they came as type-ahead. The
  // accented letter has no key and is left out.
  const std::string text = "12345678\r5a3c7e\r%1011\n%-7\t\xc3\xa9 F\r";
  const std::vector<Snapshot> snapshots = headless(typed_one_by_one(text) + " snap");
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  calbrix.pane().paste(text);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
}

// A paste of 2,000 keys that stalls on the way (a link that holds its
// bytes back for 1.5 s, after the first few or in the middle) goes on to
// its end: what comes after the stall is pasted text too, typed one key at
// each wait, none lost to the buffer's 15 places.
TEST_F(TerminalTest, APasteThatStallsGoesOnToItsEnd) {
  std::string text;
  while (text.size() < 2000) text += "12345678\r5a3c7e\r%1011\n%-7\tF\r";
  const std::vector<Snapshot> snapshots = headless(typed_one_by_one(text) + " snap");
  for (const std::size_t stall_at : {std::size_t{20}, text.size() / 2}) {
    SCOPED_TRACE(stall_at);
    Calbrix calbrix;
    ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
    calbrix.pane().send_bytes("\x1B[200~" + text.substr(0, stall_at));
    std::this_thread::sleep_for(milliseconds(1500));
    calbrix.pane().send_bytes(text.substr(stall_at) + "\x1B[201~");
    EXPECT_EQ(calbrix.wait_to_show(snapshots[0], {}, seconds(30)), "");
  }
}

// A number pasted as people write it is typed as the digits it means, and
// the key bar says how; one too long for 32 bits is not typed at all.
TEST_F(TerminalTest, APastedNumberIsTypedAsItIsMeant) {
  const std::vector<Snapshot> snapshots = headless("\"DEADBEEF\" Enter snap");
  PaneOptions options;
  options.height = 26;  // a row for the key bar, where it is said
  Calbrix calbrix({}, options);
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  calbrix.pane().paste("0xDEADBEEF\r");
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  EXPECT_TRUE(calbrix.pane().wait_for_text("pasted as DEADBEEF"));
  calbrix.pane().paste("4294967296\r");
  EXPECT_TRUE(calbrix.pane().wait_for_text("is more than 32 bits"));
}

// The end of a paste lost on the way: after the paste timeout without a
// byte the keys are keys again (F5, which entry ignores, not the text
// [15~). The paste's last number is typed at the paste's end: once it
// shows, the paste has ended.
TEST_F(TerminalTest, APasteThatNeverEndsLetsKeysThroughAgain) {
  const std::vector<Snapshot> snapshots = headless("1 2 F5 Enter snap");
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  calbrix.pane().send_bytes("\x1B[200~12");
  ASSERT_TRUE(calbrix.pane().wait_for_text("(HEX)Number:12",
                                           host::KeyDecoder::paste_timeout + seconds(10)));
  calbrix.pane().send_keys({"F5"});
  calbrix.pane().send_keys({"Enter"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
}

TEST_F(TerminalTest, WaitingForAKeyTakesNoCpu) {
  Calbrix calbrix;
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  const int pid = calbrix.pid();
  ASSERT_NE(pid, 0);
  const long before = cpu_ticks(pid);
  std::this_thread::sleep_for(seconds(5));
  const long used = cpu_ticks(pid) - before;
  // 1% of a core over 5 s is 50 ms.
  EXPECT_LT(used * 1000 / sysconf(_SC_CLK_TCK), 50) << "CPU ticks used while idle: " << used;
}

struct LookCase {
  const char* name;
  std::vector<std::string> args;
  std::string term;
  Look look;
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name;
}

class LookTest : public TerminalTest, public testing::WithParamInterface<LookCase> {};

TEST_P(LookTest, ColoursAndAttributesAsTheTerminalAllows) {
  const LookCase& c = GetParam();
  std::vector<std::string> options;
  if (c.look.mono) options = {"--adapter", "mono"};
  const std::vector<Snapshot> snapshots = headless("snap 1 snap Enter snap F1 snap", options);
  PaneOptions pane;
  pane.term = c.term;
  Calbrix calbrix(c.args, pane);
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0], c.look), "");
  for (std::size_t i = 1; i < snapshots.size() - 1; ++i) {
    calbrix.pane().send_keys({i == 1 ? "1" : i == 2 ? "Enter" : "F1"});
    ASSERT_EQ(calbrix.wait_to_show(snapshots[i], c.look), "") << "snapshot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, LookTest,
    testing::Values(LookCase{"EightColours", {}, "screen", {host::ColorDepth::ansi8, false}},
                    LookCase{"AnsiPalette",
                             {"--palette", "ansi"},
                             "tmux-256color",
                             {host::ColorDepth::ansi16, false}},
                    LookCase{"Monochrome",
                             {"--adapter", "mono"},
                             "tmux-256color",
                             {host::ColorDepth::none, true}},
                    LookCase{"NoColours", {}, "vt220", {host::ColorDepth::none, false}}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, WithoutAUtf8LocaleLinesComeFromTheAlternateSet) {
  PaneOptions options;
  options.locale = "C";
  Calbrix calbrix({}, options);
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  // The frame's double lines come out single, from the alternate set (which
  // tmux's capture marks with SO and SI).
  const std::vector<std::string> lines = split_lines(calbrix.pane().capture(true));
  ASSERT_GT(lines.size(), 0u);
  EXPECT_NE(lines[0].find("\x0Elqqqq"), std::string::npos) << lines[0];
}

// A UTF-8 locale that is not installed: the lines come from the alternate
// set, and the warning, given before the screen opened, stays on the normal
// screen above the picture left at the end, once.
TEST_F(TerminalTest, AMissingUtf8LocaleIsWarnedOfAboveThePictureLeft) {
  PaneOptions options;
  options.locale = "xx_YY.UTF-8";
  Calbrix calbrix({}, options);
  ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
  EXPECT_NE(split_lines(calbrix.pane().capture(true))[0].find("\x0Elqqqq"), std::string::npos);
  calbrix.pane().send_keys({"S-F1"});
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
  const std::string screen = calbrix.pane().capture();
  const std::string warning = "calbrix: the locale 'xx_YY.UTF-8' (from LC_ALL) is not installed";
  EXPECT_TRUE(screen.starts_with(warning)) << screen;
  EXPECT_EQ(screen.find(warning, 1), std::string::npos) << "given twice: " << screen;
  EXPECT_LT(screen.find(warning), screen.find("C A L B R I X")) << screen;
  EXPECT_GT(calbrix.status_row(), title_rows);
  calbrix.expect_terminal_given_back();
}

TEST_F(TerminalTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  PaneOptions options;
  options.term = "dumb";
  Calbrix calbrix({}, options);
  EXPECT_EQ(calbrix.wait_for_status(), "status=2");
  EXPECT_TRUE(calbrix.pane().wait_for_text("cannot place the cursor"));
  calbrix.expect_terminal_given_back();
}

// A description whose strings cannot take the numbers calbrix gives them
// (compiled for the pane: xterm's with one capability crafted; printf's
// format, so %% is %) is refused
// before the terminal is taken, the description and the code named.
TEST_F(TerminalTest, ACraftedDescriptionIsRefusedByName) {
  struct Case {
    const char* capability;
    const char* says;
  };
  for (const Case& c :
       {Case{"cup=\\\\E[%%i%%p1%%s;%%p2%%dH", "its cup has %s, which takes a string"},
        Case{"setaf=\\\\E[3%%p1%%dm%%\\047", "its setaf has %', an unfinished code"}}) {
    SCOPED_TRACE(c.capability);
    const std::string entry = std::string("printf 'crafted|crafted for a test,\\n\\t") +
                              c.capability +
                              ", use=xterm-256color,\\n' > crafted; "
                              "tic -x -o terminfo crafted && export TERMINFO=$PWD/terminfo; ";
    PaneOptions options;
    options.term = "crafted";
    options.width = 300;  // the message on one line
    Calbrix calbrix({}, options, entry);
    EXPECT_EQ(calbrix.wait_for_status(), "status=2");
    EXPECT_TRUE(calbrix.pane().wait_for_text(
        std::string("calbrix: TERM is 'crafted', whose terminfo description calbrix cannot use: ") +
        c.says))
        << calbrix.pane().capture();
    calbrix.expect_terminal_given_back();
  }
}

// What calbrix shows around the PC's screen for a newcomer: the key bar on
// the first spare row, the title, the hint for keys that leave other
// programs. The PC's own cells stay those of the headless snapshot.
constexpr const char* key_bar = "F1 Help  Shift-F1 Quit  Esc 1..0 = F1..F10  Esc s 1 = Shift-F1";
constexpr const char* leave_hint = "Shift-F1 quits \u00B7 F1 shows the keys";
constexpr const char* calbrix_title = "calbrix \u2014 F1 help, Shift-F1 quit";
const std::string shell_title = "printf '\\033]2;the shell\\007'; ";

std::string row_text(TmuxPane& pane, int row) {
  const std::vector<std::string> lines = split_lines(pane.capture());
  if (row >= static_cast<int>(lines.size())) return "";
  std::string line = lines[static_cast<std::size_t>(row)];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool row_becomes(TmuxPane& pane, int row, const std::string& text) {
  return TmuxPane::wait_until([&] { return row_text(pane, row) == text; });
}

// The key bar says what is true now: while a number is typed, that Enter
// ends it; a function key or the quit key the entry ignores, why nothing
// happened. The PC's cells stay the headless snapshot's.
TEST_F(TerminalTest, TheKeyBarSaysWhatTheEntryWaitsFor) {
  const std::vector<Snapshot> snapshots = headless("5 Enter 7 snap F3 S-F1 snap");
  PaneOptions options;
  options.height = 26;
  Calbrix calbrix({}, options);
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"5", "Enter"});
  pane.send_keys({"7"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  EXPECT_TRUE(row_becomes(pane, 25, "Enter ends the number \u00B7 Backspace"))
      << row_text(pane, 25);
  pane.send_keys({"F3"});
  EXPECT_TRUE(row_becomes(pane, 25, "F3 waits: Enter ends the number first")) << row_text(pane, 25);
  pane.send_keys({"S-F1"});
  EXPECT_TRUE(row_becomes(pane, 25, "Enter first, then Shift-F1 quits")) << row_text(pane, 25);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
}

// Esc y (or F11) copies the registers through OSC 52, which tmux takes
// into a buffer with set-clipboard on; the key bar says what was sent.
TEST_F(TerminalTest, TheCopyKeySendsTheRegistersToTheClipboard) {
  PaneOptions options;
  options.height = 26;
  Calbrix calbrix({}, options);
  TmuxPane& pane = calbrix.pane();
  pane.command({"set-option", "-g", "set-clipboard", "on"});
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"1", "2", "3", "4", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("WORD #2"));
  pane.send_keys({"Escape"});
  std::this_thread::sleep_for(milliseconds(100));  // typed apart: in one write, ESC y is Alt-Y
  pane.send_keys({"y"});
  EXPECT_TRUE(
      row_becomes(pane, 25, "R1 R2 R3 sent to the clipboard (where the terminal takes OSC 52)"))
      << row_text(pane, 25);
  std::string buffer;
  EXPECT_TRUE(TmuxPane::wait_until([&] {
    buffer = pane.command({"show-buffer"});
    return buffer.find("R1 00001234") != std::string::npos;
  })) << buffer;
  EXPECT_NE(buffer.find("R2 00000000\nR3 00000000"), std::string::npos) << buffer;
}

// In a terminal with rows to spare, the rows below the key bar hold the
// window's legend, its markers under the window's own columns; the PC's
// cells stay the headless snapshot's.
TEST_F(TerminalTest, TheLegendNamesTheWindowsColumnsBelowTheKeyBar) {
  const std::vector<Snapshot> snapshots = headless("\"C92B8ACF\" Enter snap");
  PaneOptions options;
  options.width = 100;
  options.height = 30;
  Calbrix calbrix({}, options);
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"C", "9", "2", "B", "8", "A", "C", "F", "Enter"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    return row_text(pane, 26).find("BIN") != std::string::npos;
  })) << pane.capture();
  const std::string bits = row_text(pane, 26);
  EXPECT_EQ(bits.substr(35, 2), "31") << bits;
  EXPECT_EQ(bits.substr(66, 1), "0") << bits;
  EXPECT_EQ(bits.substr(70, 3), "HEX") << bits;
  EXPECT_NE(row_text(pane, 27).find("SDEC"), std::string::npos);
  EXPECT_EQ(row_text(pane, 28).substr(0, 7), "WORD #2");
}

// A terminal too short for the legend gets none made; once it grows, the
// legend shows the registers as they are then, and follows them from there
// (each line only when what it is made from has changed).
TEST_F(TerminalTest, TheLegendAppearsWhenTheTerminalGrowsAndFollowsTheRegisters) {
  Calbrix calbrix;
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"4", "1", "4", "2", "4", "3", "4", "4", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("WORD #2"));
  pane.resize(100, 30);
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    return row_text(pane, 29).find("R1 [ABCD]") != std::string::npos;
  })) << pane.capture();
  EXPECT_EQ(row_text(pane, 28).substr(0, 7), "WORD #2");
  pane.send_keys({"3", "5", "3", "6", "3", "7", "3", "8", "Enter"});
  EXPECT_TRUE(TmuxPane::wait_until([&] {
    return row_text(pane, 29).find("R1 [ABCD]  R2 [5678]") != std::string::npos;
  })) << row_text(pane, 29);
  EXPECT_EQ(row_text(pane, 28).substr(0, 7), "WORD #1");
}

// --keylog keeps the session's keys as a key script, written at every
// wait: the script typed headless gives the screen the session shows.
TEST_F(TerminalTest, AKeyLogTypesTheSessionAgainHeadless) {
  char folder[] = "/tmp/calbrix-keylog-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/keys.txt";
  Calbrix calbrix({"--keylog", log});
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  pane.send_keys({"1", "2", "3", "4", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("WORD #2"));
  pane.send_keys({"5", "6", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("WORD #1"));
  pane.send_keys({"F3"});
  ASSERT_TRUE(pane.wait_for_text("FUNC:ADD"));
  std::string keys;
  ASSERT_TRUE(TmuxPane::wait_until([&] {
    keys = read_text_file(log);
    return keys.find("F3") != std::string::npos;
  })) << keys;
  const std::vector<Snapshot> snapshots = headless(keys + " snap");
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "") << keys;
  pane.send_keys({"S-F1"});
  EXPECT_TRUE(TmuxPane::wait_until([&] { return read_text_file(log).ends_with("S-F1\n"); }))
      << read_text_file(log);
  std::filesystem::remove_all(folder);
}

TEST_F(TerminalTest, AKeyBarBelowThePcScreenFollowsResizesAndHints) {
  const std::vector<Snapshot> snapshots = headless("snap key:2E03 snap");
  PaneOptions options;
  options.height = 26;
  Calbrix calbrix({}, options, shell_title);
  TmuxPane& pane = calbrix.pane();
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  EXPECT_TRUE(row_becomes(pane, 25, key_bar)) << row_text(pane, 25);
  EXPECT_EQ(pane.display("#{pane_title}"), calbrix_title);

  // Ctrl-C still reaches the PC (where it does nothing); the bar says how
  // to quit for a few seconds, then shows the keys again.
  pane.send_keys({"C-c"});
  EXPECT_TRUE(row_becomes(pane, 25, leave_hint)) << row_text(pane, 25);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
  EXPECT_TRUE(row_becomes(pane, 25, key_bar)) << row_text(pane, 25);

  pane.resize(100, 30);
  EXPECT_TRUE(row_becomes(pane, 25, key_bar)) << row_text(pane, 25);
  pane.resize(80, 25);
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
  pane.resize(80, 26);
  EXPECT_TRUE(row_becomes(pane, 25, key_bar)) << row_text(pane, 25);

  pane.send_keys({"S-F1"});
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
  EXPECT_EQ(pane.capture().find("F1 Help"), std::string::npos) << pane.capture();
  EXPECT_EQ(pane.display("#{pane_title}"), "the shell");
  calbrix.expect_terminal_given_back();
}

// Without a spare row there is no bar: the hint goes into the title.
TEST_F(TerminalTest, At25RowsTheHintIsInTheTitle) {
  const std::vector<Snapshot> snapshots = headless("q snap key:2004 snap");
  Calbrix calbrix({}, {}, shell_title);
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.display("#{pane_title}") == calbrix_title; }));
  pane.send_keys({"q"});
  EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.display("#{pane_title}") == leave_hint; }))
      << pane.display("#{pane_title}");
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  pane.send_keys({"C-d"});
  EXPECT_EQ(calbrix.wait_to_show(snapshots[1]), "");
  EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.display("#{pane_title}") == calbrix_title; }))
      << pane.display("#{pane_title}");
  // A signal's ending gives the title back too.
  ASSERT_EQ(kill(calbrix.pid(), SIGTERM), 0);
  EXPECT_EQ(calbrix.wait_for_status(), "status=" + std::to_string(128 + SIGTERM));
  EXPECT_EQ(pane.display("#{pane_title}"), "the shell");
}

// With neither a spare row nor a title (the Linux console at 80x25), the
// hint covers the PC's bottom row for 4 s; then the PC's cells are back.
TEST_F(TerminalTest, WithoutBarOrTitleTheHintCoversTheBottomRowFor4Seconds) {
  const std::vector<Snapshot> snapshots = headless("q snap");
  PaneOptions options;
  options.term = "linux";
  Calbrix calbrix({}, options, shell_title);
  TmuxPane& pane = calbrix.pane();
  const Look linux_look{host::ColorDepth::ansi8, false};
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0], linux_look), "");
  pane.send_keys({"q"});
  EXPECT_TRUE(row_becomes(pane, 24, leave_hint)) << row_text(pane, 24);
  EXPECT_EQ(pane.display("#{pane_title}"), "the shell") << "the title is left alone";
  std::this_thread::sleep_for(seconds(3));
  EXPECT_EQ(row_text(pane, 24), leave_hint) << "the hint went before its time";
  EXPECT_EQ(calbrix.wait_to_show(snapshots[0], linux_look, seconds(2)), "")
      << "the PC's screen not back 5 s after q";
  pane.send_keys({"S-F1"});
  EXPECT_EQ(calbrix.wait_for_status(), "status=0");
}

// The title only where the terminal gives it back: st keeps no title stack
// (though its entry has XT), kitty keeps one (though its entry lacks XT).
// kitty's entry, where the system has none, is made for the pane: xterm's
// without XT.
TEST_F(TerminalTest, TheTitleIsSetOnlyWhereTheTerminalGivesItBack) {
  const std::string kitty_entry =
      "printf 'xterm-kitty|kitty as its entry says,\\n\\tXT@, use=xterm-256color,\\n' > kitty; "
      "tic -x -o terminfo kitty && export TERMINFO=$PWD/terminfo; ";
  struct Case {
    const char* term;
    std::string setup;
    bool sets_title;
  };
  for (const Case& c : {Case{"st-256color", "", false}, Case{"xterm-kitty", kitty_entry, true}}) {
    SCOPED_TRACE(c.term);
    PaneOptions options;
    options.term = c.term;
    Calbrix calbrix({}, options, shell_title + c.setup);
    TmuxPane& pane = calbrix.pane();
    ASSERT_TRUE(pane.wait_for_text("BASE:16")) << pane.capture();
    const std::string want = c.sets_title ? calbrix_title : "the shell";
    EXPECT_TRUE(TmuxPane::wait_until([&] { return pane.display("#{pane_title}") == want; }))
        << pane.display("#{pane_title}");
    pane.send_keys({"S-F1"});
    EXPECT_EQ(calbrix.wait_for_status(), "status=0");
    EXPECT_EQ(pane.display("#{pane_title}"), "the shell");
  }
}

// The picture left at the end is printed below what the shell showed,
// which scrolls up: none of the shell's lines is lost. Where the terminal
// has no alternate screen (vt220, vt100, linux), the shell's lines are
// scrolled into the scrollback before calbrix draws over them.
TEST_F(TerminalTest, ThePictureLeftKeepsTheShellsLines) {
  const std::vector<Snapshot> snapshots = headless("S-F1");
  for (const char* term : {"tmux-256color", "vt220", "vt100", "linux"}) {
    SCOPED_TRACE(term);
    PaneOptions options;
    options.term = term;
    Calbrix calbrix({}, options, "seq 201 260; ");
    TmuxPane& pane = calbrix.pane();
    ASSERT_TRUE(pane.wait_for_text("BASE:16"));
    pane.send_keys({"S-F1"});
    EXPECT_EQ(calbrix.wait_for_status(), "status=0");
    const std::vector<std::string> lines = split_lines(pane.history());
    for (int n = 201; n <= 260; ++n) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(n)), lines.end())
          << n << " is lost:\n"
          << pane.history();
    }
    const auto last = std::find(lines.begin(), lines.end(), "260");
    const auto status = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("status="); });
    ASSERT_NE(status, lines.end());
    EXPECT_LT(last, status);
    if (std::string(term) == "tmux-256color") {
      // The picture follows the last of them, the status line the picture.
      EXPECT_EQ(status - last, title_rows + 1) << pane.history();
      // At the foot of the screen: the picture scrolled the screen up (the
      // status line's own line end once more).
      EXPECT_EQ(calbrix.status_row(), 23) << pane.capture();
    }
    calbrix.expect_terminal_given_back();
  }
}

// NO_COLOR: the colour adapter's attributes as on a terminal without
// colours (the credit page's light blue is bold, not underlined).
TEST_F(TerminalTest, NoColorShowsTheAttributesAsWithoutColours) {
  const std::vector<Snapshot> snapshots = headless("snap F1 snap");
  Calbrix calbrix({}, {}, "NO_COLOR=1 ");
  const Look colourless_look{host::ColorDepth::none, false};
  ASSERT_EQ(calbrix.wait_to_show(snapshots[0], colourless_look), "");
  calbrix.pane().send_keys({"F1"});
  ASSERT_EQ(calbrix.wait_to_show(snapshots[1], colourless_look), "");
  // No cell has a colour of its own: every one is in the terminal's.
  const TerminalGrid shown = parse_capture(calbrix.pane().capture(true));
  for (std::size_t row = 0; row < shown.size(); ++row) {
    for (std::size_t col = 0; col < shown[row].size(); ++col) {
      const TerminalCell& cell = shown[row][col];
      ASSERT_TRUE(cell.fg == -1 && cell.bg == -1) << "a colour at " << row << "," << col;
    }
  }
}

TEST_F(TerminalTest, NoBellKeepsTheSpeakerSilent) {
  Calbrix calbrix({"--no-bell"});
  TmuxPane& pane = calbrix.pane();
  ASSERT_TRUE(pane.wait_for_text("BASE:16"));
  // The title's beep and a division by zero's.
  pane.send_keys({"S-F9"});
  ASSERT_TRUE(pane.wait_for_text("FUNC: /0"));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(pane.bells(), 0);
}

// Esc and a digit typed half a second apart: one function key within the
// default escape delay, two keys with ESCDELAY (or --esc-delay) shorter.
TEST_F(TerminalTest, TheEscapeDelayIsAPersonsPaceUnlessEscdelaySaysOtherwise) {
  struct Case {
    std::string prefix;
    std::vector<std::string> args;
    std::string same_as;
  };
  for (const Case& c : {Case{"", {}, "F1 snap"}, Case{"ESCDELAY=200 ", {}, "Esc 1 snap"},
                        Case{"ESCDELAY=5000 ", {"--esc-delay", "200"}, "Esc 1 snap"}}) {
    SCOPED_TRACE(c.prefix + c.same_as);
    const std::vector<Snapshot> snapshots = headless(c.same_as);
    Calbrix calbrix(c.args, {}, c.prefix);
    ASSERT_TRUE(calbrix.pane().wait_for_text("BASE:16"));
    calbrix.pane().send_keys({"Escape"});
    std::this_thread::sleep_for(milliseconds(500));
    calbrix.pane().send_keys({"1"});
    EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  }
}

// An Esc that nothing follows is the Esc key once the delay is over, and
// not before: key-code capture shows 011Bh.
TEST_F(TerminalTest, AnEscThatTimesOutIsTheEscKey) {
  const std::vector<Snapshot> snapshots = headless("C-F1 Esc snap");
  for (const char* prefix : {"", "ESCDELAY=100 "}) {
    SCOPED_TRACE(prefix);
    Calbrix calbrix({}, {}, prefix);
    TmuxPane& pane = calbrix.pane();
    ASSERT_TRUE(pane.wait_for_text("BASE:16"));
    pane.send_keys({"C-F1"});
    ASSERT_TRUE(pane.wait_for_text("Hit any key combination:"));
    pane.send_keys({"Escape"});
    if (*prefix == '\0') {
      // Within the default delay the Esc may still begin a function key.
      std::this_thread::sleep_for(milliseconds(500));
      EXPECT_TRUE(pane.wait_for_text("Hit any key combination:", milliseconds(0)));
    }
    EXPECT_EQ(calbrix.wait_to_show(snapshots[0]), "");
  }
}

// A TERM that is not set or not known is named, with what to do about it.
TEST_F(TerminalTest, AMissingOrUnknownTermSaysWhatToDo) {
  for (const auto& [prefix, says] : std::initializer_list<std::pair<const char*, const char*>>{
           {"unset TERM; ", "calbrix: TERM is not set, so the terminal's type is unknown; set it"},
           {"TERM=nosuchterm ", "calbrix: TERM is 'nosuchterm', a type terminfo does not know"}}) {
    Calbrix calbrix({}, {}, prefix);
    EXPECT_EQ(calbrix.wait_for_status(), "status=2") << prefix;
    EXPECT_TRUE(calbrix.pane().wait_for_text(says)) << calbrix.pane().capture();
    calbrix.expect_terminal_given_back();
  }
}

TEST(TerminalCommandLine, RefusesToStartWithoutATerminal) {
  const ProcessResult run = run_calbrix({});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace e2e
