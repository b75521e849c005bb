// The terminal front end when things go wrong around it: it is signalled,
// stopped and continued, its terminal hangs up or vanishes while it writes,
// a megabyte of text is pasted at it, a paste never ends, its window is
// resized two hundred times in a second. Every time it must end (or carry
// on) in order and give the terminal back exactly as it found it.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty/pty_session.h"

namespace {

using pty::milliseconds;

// What calbrix is typed and sends on an xterm-256color terminal.
constexpr std::string_view quit_key = "\x1b[1;2P";       // Shift-F1
constexpr std::string_view f5_key = "\x1b[15~";          // INC
constexpr std::string_view f1_key = "\x1bOP";            // the help page
constexpr std::string_view status_label = "FUNC:";       // on the panel's status line
constexpr std::string_view help_text = "C A L B R I X";  // the help page
constexpr std::string_view alternate_screen_on = "\x1b[?1049h",
                           alternate_screen_off = "\x1b[?1049l";
constexpr std::string_view keypad_on = "\x1b[?1h", keypad_off = "\x1b[?1l";
constexpr std::string_view cursor_hidden = "\x1b[?25l", cursor_shown = "\x1b[?25h";
constexpr std::string_view bracketed_paste_on = "\x1b[?2004h", bracketed_paste_off = "\x1b[?2004l";
// xterm's title stack: the terminal's title saved, and given back.
constexpr std::string_view title_saved = "\x1b[22;0t", title_given_back = "\x1b[23;0t";

const auto wait_time = milliseconds(10000);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool under_address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool under_address_sanitizer = false;
#endif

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
  const auto last_on = output.rfind(on), last_off = output.rfind(off);
  return last_on == output.npos || (last_off != output.npos && last_off > last_on);
}

class TerminalFaults : public testing::Test {
 protected:
  // No core files from the crash signals sent.
  void SetUp() override {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }

  // calbrix --turbo on a fresh 80 x 25 pty, its first frame on the screen.
  void start(bool job_control = false) {
    pty::PtyOptions options;
    options.job_control = job_control;
    spawn({calbrix_path(), "--turbo"}, options);
    if (IsSkipped()) return;
    ASSERT_TRUE(session_->read_until_contains(status_label, wait_time)) << "no first frame:\n"
                                                                        << session_->output();
    EXPECT_NE(session_->output().find(bracketed_paste_on), std::string::npos);
    EXPECT_NE(session_->output().find(title_saved), std::string::npos);
    settle();
  }

  void spawn(const std::vector<std::string>& argv, const pty::PtyOptions& options) {
    std::string error;
    session_ = pty::PtySession::spawn(argv, options, error);
    if (!session_) GTEST_SKIP() << error;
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
  // keypad in its normal mode, bracketed paste off, a visible cursor, its
  // own title.
  void expect_terminal_given_back() {
    // What calbrix wrote last may not have been read yet.
    session_->read_until_quiet(milliseconds(20), milliseconds(1000));
    const auto modes = session_->modes();
    ASSERT_TRUE(modes);
    EXPECT_TRUE(pty::same_modes(*modes, session_->initial_modes()));
    const std::string& out = session_->output();
    EXPECT_TRUE(ends_after(out, alternate_screen_on, alternate_screen_off));
    EXPECT_TRUE(ends_after(out, keypad_on, keypad_off));
    EXPECT_TRUE(ends_after(out, bracketed_paste_on, bracketed_paste_off));
    EXPECT_TRUE(ends_after(out, cursor_hidden, cursor_shown));
    EXPECT_TRUE(ends_after(out, title_saved, title_given_back));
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

// A SIGCONT that follows no stop changes nothing: not a byte is written.
// One after a stop in which a shell put its own line modes back (as bash
// does for a stopped job) takes the terminal again and repaints.
TEST_F(TerminalFaults, AContinueWithoutAStopChangesNothing) {
  START_CALBRIX(true);
  session_->clear_output();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(session_->send_signal(SIGCONT));
  session_->read_until_quiet(milliseconds(300), wait_time);
  EXPECT_EQ(session_->output(), "");
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered";

  ASSERT_TRUE(session_->send_signal(SIGSTOP));
  ASSERT_TRUE(wait_for_state(session_->pid(), 'T')) << "calbrix did not stop";
  ASSERT_EQ(tcsetattr(session_->master_fd(), TCSANOW, &session_->initial_modes()), 0);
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

TEST_P(HangUp, EndsCalbrixWithTheStatusOfSighup) {
  START_CALBRIX(GetParam());
  session_->close_master();
  expect_exit(wait_exit(), 128 + SIGHUP);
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
  expect_exit(wait_exit(), 128 + SIGHUP);
}

// A megabyte of text: digits, letters, signs, line ends and UTF-8. calbrix
// types what it can keep and drops the rest, and still answers at once.
TEST_F(TerminalFaults, AMegabyteOfPastedTextLeavesItWorking) {
  START_CALBRIX();
  const std::string line = "0123456789 abcdef ABCDEF -42 %1011 h\xc3\xa9llo \xe2\x82\xac\n";
  std::string paste;
  while (paste.size() < (std::size_t{1} << 20)) paste += line;
  ASSERT_TRUE(session_->write(paste, wait_time));
  // Whatever entry the paste left open ends with a digit and Return, typed
  // apart from the paste's last keys and from F5: keys that arrive together
  // are type-ahead, and those a full buffer has no room for are dropped.
  settle();
  ASSERT_TRUE(session_->write("0\r"));
  settle();
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered";
  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

// A bracketed paste whose end never comes, far longer than calbrix can type
// in the time: it reads only as much as its key stuffer has room for, so
// the rest waits in the terminal and its memory does not grow with the
// paste; a signal still ends it in order.
TEST_F(TerminalFaults, APasteThatNeverEndsWaitsInTheTerminal) {
  START_CALBRIX();
  const auto before = pty::status_kb(session_->pid(), "VmHWM");
  ASSERT_TRUE(before);
  std::string paste = "\x1b[200~";
  while (paste.size() < (std::size_t{8} << 20)) paste += "7\r";
  EXPECT_FALSE(session_->write(paste, milliseconds(1500))) << "calbrix took the whole paste in";
  const auto after = pty::status_kb(session_->pid(), "VmHWM");
  ASSERT_TRUE(after);
  // The sanitizer's quarantine keeps what is freed: only a normal build's
  // peak tells what calbrix holds.
  if (!under_address_sanitizer) {
    EXPECT_LT(*after - *before, 2048) << "kB more at the peak";
  }
  ASSERT_TRUE(session_->send_signal(SIGTERM));
  expect_exit(wait_exit(), 128 + SIGTERM);
  expect_terminal_given_back();
}

// SIGXFSZ is ignored, so that a write past the file-size limit fails with
// EFBIG (reported as a write error) instead of ending calbrix: one sent from
// outside changes nothing either.
TEST_F(TerminalFaults, SigxfszIsIgnored) {
  START_CALBRIX();
  ASSERT_TRUE(session_->send_signal(SIGXFSZ));
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered after SIGXFSZ";
  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

// A signal ignored by whoever started calbrix (nohup, a shell's trap) stays
// ignored, though its handler is put in place and taken back again at the
// start; one not ignored still ends it in order.
TEST_F(TerminalFaults, ASignalIgnoredAtTheStartStaysIgnored) {
  pty::PtyOptions options;
  spawn({"/bin/sh", "-c", "trap '' USR1; exec \"$0\" --turbo", calbrix_path()}, options);
  if (IsSkipped()) return;
  ASSERT_TRUE(session_->read_until_contains(status_label, wait_time)) << session_->output();
  settle();
  ASSERT_TRUE(session_->send_signal(SIGUSR1));
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered after SIGUSR1";
  ASSERT_TRUE(session_->send_signal(SIGUSR2));
  expect_exit(wait_exit(), 128 + SIGUSR2);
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

// Every signal whose default action ends the process, at three moments:
// while the title plays (just after the terminal is taken), idle on the
// panel, and on the help page. calbrix gives the terminal back first and
// ends with 128 + n: by exit, or for a fault of its own by the signal itself
// (a shell shows both as 128 + n).
struct TerminatingSignal {
  const char* name;
  int signal;
  bool crash;  // a fault the process cannot survive: it dies by the signal
};

void PrintTo(const TerminatingSignal& s, std::ostream* os) {
  *os << s.name;
}

enum class Moment { title, idle, help };

void PrintTo(Moment m, std::ostream* os) {
  *os << (m == Moment::title ? "title" : m == Moment::idle ? "idle" : "help");
}

class TerminatingSignals
    : public TerminalFaults,
      public testing::WithParamInterface<std::tuple<TerminatingSignal, Moment>> {};

TEST_P(TerminatingSignals, GiveTheTerminalBackAndEndAsTheSignalWould) {
  const auto [sig, moment] = GetParam();
  if (moment == Moment::title) {
    spawn({calbrix_path()}, {});
    if (IsSkipped()) return;
    // The first bytes: the terminal has just been taken.
    ASSERT_TRUE(session_->read_until_contains(alternate_screen_on, wait_time));
  } else {
    START_CALBRIX();
    if (moment == Moment::help) {
      ASSERT_TRUE(answered(f1_key, help_text)) << "no help page";
      settle();
    }
  }
  ASSERT_TRUE(session_->send_signal(sig.signal));
  const pty::ExitStatus status = wait_exit();
  if (sig.crash) {
    EXPECT_TRUE(!status.exited && status.signal == sig.signal)
        << pty::describe(status) << ", not killed by " << sig.name;
  } else {
    expect_exit(status, 128 + sig.signal);
  }
  expect_terminal_given_back();
}

const TerminatingSignal terminating_signals[] = {
    {"SIGHUP", SIGHUP, false},       {"SIGINT", SIGINT, false},       {"SIGQUIT", SIGQUIT, false},
    {"SIGILL", SIGILL, true},        {"SIGTRAP", SIGTRAP, true},      {"SIGABRT", SIGABRT, true},
    {"SIGBUS", SIGBUS, true},        {"SIGFPE", SIGFPE, true},        {"SIGUSR1", SIGUSR1, false},
    {"SIGSEGV", SIGSEGV, true},      {"SIGUSR2", SIGUSR2, false},     {"SIGALRM", SIGALRM, false},
    {"SIGTERM", SIGTERM, false},     {"SIGSTKFLT", SIGSTKFLT, false}, {"SIGXCPU", SIGXCPU, false},
    {"SIGVTALRM", SIGVTALRM, false}, {"SIGPROF", SIGPROF, false},     {"SIGIO", SIGIO, false},
    {"SIGPWR", SIGPWR, false},       {"SIGSYS", SIGSYS, true},        {"SIGRTMIN", SIGRTMIN, false},
    {"SIGRTMAX", SIGRTMAX, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignals,
                         testing::Combine(testing::ValuesIn(terminating_signals),
                                          testing::Values(Moment::title, Moment::idle,
                                                          Moment::help)),
                         [](const auto& info) {
                           const Moment moment = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) +
                                  (moment == Moment::title  ? "InTheTitle"
                                   : moment == Moment::idle ? "Idle"
                                                            : "OnTheHelpPage");
                         });

// Nobody reads the terminal. Resizes are noted, not counted: a thousand of
// them cost a few repaints, not a thousand. Then enough to fill any pipe,
// and SIGTERM still ends calbrix within a second, its output still stalled.
TEST_F(TerminalFaults, AFloodOfResizesWhileOutputStallsNeitherPilesUpNorHidesSigterm) {
  START_CALBRIX();
  session_->clear_output();
  for (int i = 0; i < 1000; ++i) {
    session_->resize(i % 2 ? 25 : 30, 80);
    ASSERT_TRUE(session_->send_signal(SIGWINCH));
  }
  session_->resize(25, 80);
  session_->read_until_quiet(milliseconds(300), wait_time);
  EXPECT_LT(session_->output().size(), std::size_t{200000}) << "every resize was repainted";

  std::this_thread::sleep_for(milliseconds(50));
  for (int i = 0; i < 120000; ++i) ASSERT_TRUE(session_->send_signal(SIGWINCH));
  const auto sent = pty::Clock::now();
  ASSERT_TRUE(session_->send_signal(SIGTERM));
  const auto status = session_->wait_exit(wait_time, false);
  ASSERT_TRUE(status) << "calbrix still runs";
  EXPECT_LT(pty::Clock::now() - sent, milliseconds(1000));
  expect_exit(*status, 128 + SIGTERM);
  const auto modes = session_->modes();
  ASSERT_TRUE(modes);
  EXPECT_TRUE(pty::same_modes(*modes, session_->initial_modes()));
}

// A storm of 2,000 SIGTERMs and SIGALRMs, the first a SIGTERM, at a random
// moment of the run: whichever is acted on first ends calbrix in order, no
// SIGALRM from outside passes for the watchdog (which would give the
// terminal back in a hurry, or not at all), and the terminal is given back
// every time.
TEST_F(TerminalFaults, AStormOfTermsAndAlarmsEndsInOrderEveryTime) {
  std::mt19937 random(29);
  for (int run = 0; run < 4; ++run) {
    START_CALBRIX();
    std::this_thread::sleep_for(milliseconds(random() % 300));
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(session_->send_signal(i == 0 || random() % 2 ? SIGTERM : SIGALRM));
    }
    const pty::ExitStatus status = wait_exit();
    EXPECT_TRUE(status.exited && (status.code == 128 + SIGTERM || status.code == 128 + SIGALRM))
        << "run " << run << ": " << pty::describe(status);
    expect_terminal_given_back();
    if (HasFailure()) return;
  }
}

// A stack limit too small for calbrix (terminfo's reader alone takes 32
// KiB): the crash is said, on an alternate stack, and the terminal left as
// it was.
TEST_F(TerminalFaults, AStackThatRunsOutIsSaid) {
  if (under_address_sanitizer) GTEST_SKIP() << "the sanitizer's own stack use differs";
  spawn({"/bin/sh", "-c", "ulimit -s 32; exec \"$0\"", calbrix_path()}, {});
  if (IsSkipped()) return;
  const pty::ExitStatus status = wait_exit();
  EXPECT_TRUE(!status.exited && status.signal == SIGSEGV) << pty::describe(status);
  EXPECT_NE(session_->output().find("calbrix: crashed by SIGSEGV: the stack ran out; its limit "
                                    "(ulimit -s) is 32 KiB, give it more"),
            std::string::npos)
      << session_->output();
  const auto modes = session_->modes();
  ASSERT_TRUE(modes);
  EXPECT_TRUE(pty::same_modes(*modes, session_->initial_modes()));
}

// With no memory left (any allocation of a megabyte or more fails: the PC's
// memory, the first such, made once the terminal has been taken), calbrix
// says so in one line and exits with 2; in a terminal only after giving it
// back, so that the line stays on the normal screen.
class OutOfMemory : public TerminalFaults, public testing::WithParamInterface<bool> {};

// Out of file descriptors (ulimit -n), start-up says so, whichever opening
// runs out first (the signal pipe, terminfo's entry): never a word about
// TERM, and the recording it had made is gone again.
TEST_F(TerminalFaults, TooManyOpenFilesIsSaidAsThatAndLeavesNoRecording) {
  for (const int limit : {5, 6}) {
    const std::string cast = "/tmp/calbrix-fd-limit-" + std::to_string(getpid()) + ".cast";
    std::filesystem::remove(cast);
    spawn({"/bin/sh", "-c", "ulimit -n " + std::to_string(limit) + "; exec \"$0\" \"$@\"",
           calbrix_path(), "--record", cast},
          {});
    if (IsSkipped()) return;
    expect_exit(wait_exit(), 2);
    session_->read_until_quiet(milliseconds(20), milliseconds(1000));
    std::string out = session_->output();
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(out.find("too many open files"), std::string::npos)
        << "limit " << limit << ": " << out;
    EXPECT_EQ(out.find("term is"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(cast)) << "an empty recording was left";
    std::filesystem::remove(cast);
  }
}

TEST_P(OutOfMemory, IsSaidOnTheNormalScreenWithStatus2) {
  const bool headless = GetParam();
  const char* asan = std::getenv("ASAN_OPTIONS");
  pty::PtyOptions options;
  // The sanitizers' runtime would have to come first; what the library
  // gives, it gives from malloc, which they still watch.
  options.environment = {
      "LD_PRELOAD=" FAIL_NEW_LIBRARY, "CALBRIX_FAIL_NEW_FROM=1048576",
      std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
  std::vector<std::string> argv{calbrix_path()};
  if (headless) argv.insert(argv.end(), {"--headless", "--keys", "S-F1"});
  spawn(argv, options);
  if (IsSkipped()) return;
  expect_exit(wait_exit(), 2);
  session_->read_until_quiet(milliseconds(20), milliseconds(1000));
  const std::string out = session_->output();
  const auto message = out.rfind("calbrix: out of memory\r\n");
  ASSERT_NE(message, std::string::npos) << out;
  if (!headless) {
    ASSERT_NE(out.find(alternate_screen_on), std::string::npos) << "the terminal was never taken";
    EXPECT_GT(message, out.rfind(alternate_screen_off)) << out;
    expect_terminal_given_back();
  }
}

INSTANTIATE_TEST_SUITE_P(Run, OutOfMemory, testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Headless" : "InATerminal");
});

// Terminals of every shape, from 1 x 1 to 65535 x 65535, through the message
// that asks for room and back: the panel still answers (run under the
// sanitizers, a cursor motion beyond a table's end would show).
struct TerminalSize {
  int rows, columns;
};

void PrintTo(const TerminalSize& s, std::ostream* os) {
  *os << s.columns << "x" << s.rows;
}

class TerminalSizes : public TerminalFaults, public testing::WithParamInterface<TerminalSize> {};

TEST_P(TerminalSizes, TheMessageForRoomAndBack) {
  START_CALBRIX();
  const TerminalSize size = GetParam();
  session_->clear_output();
  session_->resize(size.rows, size.columns);
  const std::string_view first_line = "calbrix needs a terminal of at least 80 x 24.";
  if (size.columns >= static_cast<int>(first_line.size()) &&
      (size.rows < 24 || size.columns < 80)) {
    EXPECT_TRUE(session_->read_until_contains(first_line, wait_time)) << "no message";
  }
  settle();
  session_->resize(25, 80);
  EXPECT_TRUE(answered(f5_key, "INC")) << "F5 was not answered";
  ASSERT_TRUE(session_->write(quit_key));
  expect_exit(wait_exit(), 0);
  expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes,
                         testing::Values(TerminalSize{1, 1}, TerminalSize{2, 250},
                                         TerminalSize{4, 207}, TerminalSize{3, 1000},
                                         TerminalSize{1, 65535}, TerminalSize{23, 80},
                                         TerminalSize{24, 79}, TerminalSize{200, 10},
                                         TerminalSize{65535, 65535}, TerminalSize{24, 80}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
