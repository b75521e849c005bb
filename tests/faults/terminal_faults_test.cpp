// The terminal front end when things go wrong around it: it is signalled,
// stopped and continued, its terminal hangs up or vanishes while it writes,
// a megabyte of text is pasted at it, its window is resized two hundred
// times in a second. Every time it must end (or carry on) in order and give
// the terminal back exactly as it found it.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty/pty_session.h"

namespace {

using pty::milliseconds;

// What calbrix is typed and sends on an xterm-256color terminal.
constexpr std::string_view quit_key = "\x1b[1;2P";  // Shift-F1
constexpr std::string_view f5_key = "\x1b[15~";     // INC
constexpr std::string_view status_label = "FUNC:";  // on the panel's status line
constexpr std::string_view alternate_screen_on = "\x1b[?1049h",
                           alternate_screen_off = "\x1b[?1049l";
constexpr std::string_view keypad_on = "\x1b[?1h", keypad_off = "\x1b[?1l";
constexpr std::string_view cursor_hidden = "\x1b[?25l", cursor_shown = "\x1b[?25h";

const auto wait_time = milliseconds(10000);

// Starts calbrix, and ends the test where it could not.
#define START_CALBRIX(...)                        \
  do {                                            \
    start(__VA_ARGS__);                           \
    if (IsSkipped() || HasFatalFailure()) return; \
  } while (false)

std::string calbrix_path() {
  const char* path = std::getenv("CALBRIX_BINARY");
  return path && *path ? path : CALBRIX_BINARY;
}

bool ends_after(std::string_view output, std::string_view on, std::string_view off) {
  const auto last_on = output.rfind(on);
  return last_on == output.npos || output.rfind(off) > last_on;
}

class TerminalFaults : public testing::Test {
 protected:
  // calbrix --turbo on a fresh 80 x 25 pty, its first frame on the screen.
  void start(bool job_control = false) {
    pty::PtyOptions options;
    options.job_control = job_control;
    std::string error;
    session_ = pty::PtySession::spawn({calbrix_path(), "--turbo"}, options, error);
    if (!session_) GTEST_SKIP() << error;
    ASSERT_TRUE(session_->read_until_contains(status_label, wait_time)) << "no first frame:\n"
                                                                        << session_->output();
    settle();
  }

  void settle() { session_->read_until_quiet(milliseconds(50), wait_time); }

  // Types keys until the answer shows `text`: a key may be dropped while
  // calbrix still works through what came before.
  bool answered(std::string_view keys, std::string_view text) {
    session_->clear_output();
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (!session_->write(keys)) return false;
      if (session_->read_until_contains(text, milliseconds(1000))) return true;
    }
    return false;
  }

  pty::ExitStatus wait_exit() {
    const auto status = session_->wait_exit(wait_time);
    if (!status) {
      ADD_FAILURE() << "calbrix still runs";
      return {};
    }
    return *status;
  }

  // The terminal as calbrix found it: its modes, the normal screen, the
  // keypad in its normal mode, a visible cursor.
  void expect_terminal_given_back() {
    const auto modes = session_->modes();
    ASSERT_TRUE(modes);
    EXPECT_TRUE(pty::same_modes(*modes, session_->initial_modes()));
    const std::string& out = session_->output();
    EXPECT_TRUE(ends_after(out, alternate_screen_on, alternate_screen_off));
    EXPECT_TRUE(ends_after(out, keypad_on, keypad_off));
    EXPECT_TRUE(ends_after(out, cursor_hidden, cursor_shown));
  }

  void expect_exit(const pty::ExitStatus& status, int code) {
    EXPECT_TRUE(status.exited && status.code == code)
        << pty::describe(status) << ", not exit " << code;
  }

  std::unique_ptr<pty::PtySession> session_;
};

struct StopSignal {
  const char* name;
  int signal;
};

void PrintTo(const StopSignal& s, std::ostream* os) {
  *os << s.name;
}

class StopSignals : public TerminalFaults, public testing::WithParamInterface<StopSignal> {};

TEST_P(StopSignals, EndInOrderWithTheSignalsStatus) {
  START_CALBRIX();
  ASSERT_TRUE(session_->send_signal(GetParam().signal));
  expect_exit(wait_exit(), 128 + GetParam().signal);
  expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals,
                         testing::Values(StopSignal{"SIGTERM", SIGTERM},
                                         StopSignal{"SIGHUP", SIGHUP},
                                         StopSignal{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

bool wait_for_state(pid_t pid, char state) {
  const auto until = pty::Clock::now() + wait_time;
  while (pty::Clock::now() < until) {
    if (pty::process_state(pid) == state) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

// Under a shell's job control SIGTSTP stops calbrix with the terminal given
// back; SIGCONT takes it again and repaints.
TEST_F(TerminalFaults, StoppedItGivesTheTerminalBackAndContinuedItTakesItAgain) {
  START_CALBRIX(true);
  ASSERT_TRUE(session_->send_signal(SIGTSTP));
  ASSERT_TRUE(wait_for_state(session_->pid(), 'T')) << "calbrix did not stop";
  settle();
  expect_terminal_given_back();

  session_->clear_output();
  ASSERT_TRUE(session_->send_signal(SIGCONT));
  EXPECT_TRUE(session_->read_until_contains(status_label, wait_time)) << "no repaint";
  settle();
  const auto raw = session_->modes();
  ASSERT_TRUE(raw);
  EXPECT_FALSE(pty::same_modes(*raw, session_->initial_modes()));

  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

// The terminal closes: as the session's leader calbrix gets SIGHUP, under a
// shell the end of its input. Either way it ends by itself and soon.
class HangUp : public TerminalFaults, public testing::WithParamInterface<bool> {};

TEST_P(HangUp, EndsCalbrix) {
  START_CALBRIX(GetParam());
  session_->close_master();
  const pty::ExitStatus status = wait_exit();
  EXPECT_TRUE(status.exited && (status.code == 0 || status.code == 128 + SIGHUP))
      << pty::describe(status);
}

INSTANTIATE_TEST_SUITE_P(Terminal, HangUp, testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "UnderAShell" : "AsSessionLeader");
});

// Nobody reads the terminal while calbrix repaints again and again, until
// its writes block; then the terminal goes away.
TEST_F(TerminalFaults, ATerminalClosedWhileCalbrixWritesEndsIt) {
  START_CALBRIX();
  for (int i = 0; i < 200; ++i) {
    session_->resize(i % 2 ? 25 : 30, i % 2 ? 80 : 100);
    std::this_thread::sleep_for(milliseconds(1));
  }
  // Full: what is waiting to be read no longer grows.
  int waiting = -1, before = -2;
  const auto until = pty::Clock::now() + wait_time;
  while (waiting != before && pty::Clock::now() < until) {
    before = waiting;
    std::this_thread::sleep_for(milliseconds(50));
    ioctl(session_->master_fd(), FIONREAD, &waiting);
  }
  EXPECT_GT(waiting, 1000) << "calbrix was not writing";
  session_->close_master();
  const pty::ExitStatus status = wait_exit();
  EXPECT_TRUE(status.exited && (status.code == 0 || status.code == 128 + SIGHUP))
      << pty::describe(status);
}

// A megabyte of text: digits, letters, signs, line ends and UTF-8. calbrix
// types what it can keep and drops the rest, and still answers at once.
TEST_F(TerminalFaults, AMegabyteOfPastedTextLeavesItWorking) {
  START_CALBRIX();
  const std::string line = "0123456789 abcdef ABCDEF -42 %1011 h\xc3\xa9llo \xe2\x82\xac\n";
  std::string paste;
  while (paste.size() < (std::size_t{1} << 20)) paste += line;
  ASSERT_TRUE(session_->write(paste, wait_time));
  // Whatever entry the paste left open ends with a digit and Return.
  EXPECT_TRUE(answered("0\r" + std::string(f5_key), "INC")) << "F5 was not answered";
  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

// 200 resizes in a second, through sizes too small for the PC's screen and
// back; then the panel answers a key and quits in order.
TEST_F(TerminalFaults, AStormOfResizesLeavesItWorking) {
  START_CALBRIX();
  struct Size {
    int rows, columns;
  };
  constexpr Size sizes[] = {{40, 120}, {20, 60}, {24, 80}, {30, 100}, {10, 200}, {25, 80}};
  for (int i = 0; i < 200; ++i) {
    const Size& s = sizes[i % std::size(sizes)];
    session_->resize(s.rows, s.columns);
    // 5 ms apart, reading what comes meanwhile.
    session_->read_until_quiet(milliseconds(5), milliseconds(5));
  }
  session_->resize(25, 80);
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered";
  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

}  // namespace
