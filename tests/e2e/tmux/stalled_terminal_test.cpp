// A terminal that stops taking output while calbrix draws, on a description
// that is O_NONBLOCK (as another program sharing the terminal may leave it):
// what could not be written is sent once the terminal takes output again,
// so the screen ends up cell for cell as the headless front end shows it.
// calbrix runs on a pseudo-terminal of the test's own, whose output is read
// or left unread at will; tmux then plays everything read back as the
// terminal that shows it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "calbrix_process.h"
#include "pty/pty_session.h"
#include "replayed_output.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view f5_key = "\x1b[15~";  // INC

TEST(StalledTerminal, WhatCouldNotBeWrittenIsSentWhenTheTerminalTakesItAgain) {
  if (!tmux_available()) GTEST_SKIP() << "no tmux";
  const ProcessResult run =
      run_calbrix({"--headless", "--format", "json", "--keys", "1 2 a b Enter F5 snap"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<Snapshot> snapshots = parse_snapshots(run.out);
  ASSERT_FALSE(snapshots.empty());

  pty::PtyOptions options;
  options.nonblocking = true;
  std::string error;
  auto session = pty::PtySession::spawn({calbrix_path(), "--turbo"}, options, error);
  if (!session) GTEST_SKIP() << error;
  ASSERT_TRUE(session->read_until_contains("FUNC:", milliseconds(10000)));
  ASSERT_TRUE(session->write("12ab\r"));
  session->read_until_quiet(milliseconds(100), milliseconds(5000));

  // Nobody reads: repaints fill the terminal's buffer, and F5 changes cells
  // that cannot be sent.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(session->send_signal(SIGWINCH));
    std::this_thread::sleep_for(milliseconds(1));
  }
  ASSERT_EQ(::write(session->master_fd(), f5_key.data(), f5_key.size()),
            static_cast<ssize_t>(f5_key.size()));
  // Until calbrix has done all it can and sleeps, waiting for the terminal.
  const auto until = pty::Clock::now() + milliseconds(10000);
  int asleep = 0;
  while (asleep < 20 && pty::Clock::now() < until) {
    asleep = pty::process_state(session->pid()) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(milliseconds(5));
  }
  session->read_until_quiet(milliseconds(300), milliseconds(10000));
  EXPECT_EQ(replay_and_compare(session->output(), snapshots.front(), "stalled"), "");
}

}  // namespace
}  // namespace e2e
