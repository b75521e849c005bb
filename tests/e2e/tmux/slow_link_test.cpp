// A paste through a slow link: 20 bytes each way every 10 ms, as a poor
// connection carries them. While the paste comes, frames wait for the
// link, so that most of them are never made; the screen at the end is
// still cell for cell what the headless front end shows after the same
// keys. calbrix runs on a pseudo-terminal of the test's own; tmux then
// plays everything it wrote back as the terminal that shows it.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "calbrix_process.h"
#include "pty/pty_session.h"
#include "replayed_output.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

TEST(SlowLink, APasteShowsWhatHeadlessShowsAfterTheSameKeys) {
  if (!tmux_available()) GTEST_SKIP() << "no tmux";
  std::string text, keys;
  for (int line = 0; line < 40; ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%08X", 0x2468ACE1u * static_cast<unsigned>(line + 1));
    text += std::string(number) + "\r";
    keys += std::string(" \"") + number + "\" Enter";
  }
  const ProcessResult run =
      run_calbrix({"--headless", "--format", "json", "--keys", keys + " snap"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<Snapshot> snapshots = parse_snapshots(run.out);
  ASSERT_FALSE(snapshots.empty());

  std::string error;
  auto session = pty::PtySession::spawn({calbrix_path(), "--turbo"}, {}, error);
  if (!session) GTEST_SKIP() << error;
  ASSERT_TRUE(session->read_until_contains("FUNC:", milliseconds(10000)));
  session->read_until_quiet(milliseconds(100), milliseconds(5000));

  const std::string paste = "\x1b[200~" + text + "\x1b[201~";
  std::string output = session->output();
  char chunk[20];
  for (std::size_t sent = 0; sent < paste.size();) {
    const auto n = static_cast<std::size_t>(std::min<std::size_t>(20, paste.size() - sent));
    const ssize_t done = ::write(session->master_fd(), paste.data() + sent, n);
    if (done > 0) sent += static_cast<std::size_t>(done);
    const ssize_t got = ::read(session->master_fd(), chunk, sizeof chunk);
    if (got > 0) output.append(chunk, static_cast<std::size_t>(got));
    poll(nullptr, 0, 10);
  }
  session->clear_output();
  session->read_until_quiet(milliseconds(300), milliseconds(10000));
  output += session->output();

  EXPECT_EQ(replay_and_compare(output, snapshots.front(), "slow-link"), "");
}

}  // namespace
}  // namespace e2e
