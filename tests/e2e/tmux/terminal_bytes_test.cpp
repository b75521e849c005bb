// What calbrix writes to the terminal, read byte for byte from a
// pseudo-terminal of the test's own: under NO_COLOR no colour at all, under
// --no-bell no bell, whatever the PC draws or beeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "calbrix_process.h"
#include "pty/pty_session.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view quit_key = "\x1b[1;2P";  // Shift-F1
constexpr std::string_view help_key = "\x1bOP";     // F1
constexpr std::string_view div_key = "\x1b[20;2~";  // Shift-F9: a division by zero beeps
const auto wait_time = milliseconds(10000);

// calbrix --turbo on an 80 x 25 xterm-256color pty, with `env` (NAME=value)
// added to its environment: typed `keys` one at a time, each waiting for
// its answer (a text of the screen, or "" for none), then quit. Everything
// it wrote.
std::string session_output(const std::vector<std::string>& env,
                           const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string_view, std::string_view>>& keys) {
  std::vector<std::string> argv = {"/usr/bin/env"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(calbrix_path());
  argv.push_back("--turbo");
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  auto session = pty::PtySession::spawn(argv, {}, error);
  if (!session) {
    ADD_FAILURE() << error;
    return "";
  }
  EXPECT_TRUE(session->read_until_contains("FUNC:", wait_time)) << "no panel";
  for (const auto& [key, answer] : keys) {
    const std::size_t before = session->output().size();
    EXPECT_TRUE(session->write(key));
    EXPECT_TRUE(session->read_until(
        [&](std::string_view out) { return out.find(answer, before) != out.npos; }, wait_time))
        << "no answer " << answer;
    session->read_until_quiet(milliseconds(100), wait_time);
  }
  EXPECT_TRUE(session->write(quit_key));
  const auto status = session->wait_exit(wait_time);
  EXPECT_TRUE(status && status->exited && status->code == 0) << "calbrix did not quit";
  return session->output();
}

// The parameters of every SGR sequence (ESC [ ... m), one list a sequence.
std::vector<std::vector<int>> sgr_parameters(std::string_view out) {
  std::vector<std::vector<int>> all;
  for (std::size_t at = out.find("\x1b["); at != out.npos; at = out.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    std::vector<int> params;
    int value = 0;
    for (std::size_t i = at + 2; i <= end; ++i) {
      if (out[i] == ';' || out[i] == 'm') {
        params.push_back(value);
        value = 0;
      } else {
        value = value * 10 + (out[i] - '0');
      }
    }
    all.push_back(params);
  }
  return all;
}

// A colour of its own: foreground or background, 8, 16 or 256 colours. 39
// and 49, the terminal's own colours, are none.
bool sets_a_colour(int parameter) {
  return (parameter >= 30 && parameter <= 38) || (parameter >= 40 && parameter <= 48) ||
         (parameter >= 90 && parameter <= 97) || (parameter >= 100 && parameter <= 107);
}

// BEL bytes that ring: those that end an operating system command (the
// title, ESC ] ... BEL) do not.
int bells(std::string_view out) {
  int count = 0;
  bool in_command = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!in_command && out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == ']') {
      in_command = true;
    } else if (in_command && (out[i] == '\x07' ||
                              (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '\\'))) {
      in_command = false;
    } else if (out[i] == '\x07') {
      ++count;
    }
  }
  return count;
}

TEST(TerminalBytes, NoColorSendsNoColourThroughThePanelAndTheHelpPage) {
  struct Case {
    std::vector<std::string> env;
    bool colours;
  };
  // NO_COLOR counts only when it is not empty.
  for (const Case& c : {Case{{}, true}, Case{{"NO_COLOR="}, true}, Case{{"NO_COLOR=1"}, false}}) {
    SCOPED_TRACE(c.env.empty() ? "without NO_COLOR" : c.env[0]);
    const std::string out =
        session_output(c.env, {}, {{help_key, "C A L B R I X"}, {"x", "SCod"}, {"x", ""}});
    int coloured = 0;
    for (const std::vector<int>& params : sgr_parameters(out)) {
      for (const int p : params) coloured += sets_a_colour(p) ? 1 : 0;
    }
    if (c.colours) {
      EXPECT_GT(coloured, 0);
    } else {
      EXPECT_EQ(coloured, 0);
    }
  }
}

TEST(TerminalBytes, NoBellSendsNoBellForTheTitleNorADivisionByZero) {
  struct Case {
    std::vector<std::string> args;
    int bells;
  };
  for (const Case& c : {Case{{}, 2}, Case{{"--no-bell"}, 0}}) {
    SCOPED_TRACE(c.args.empty() ? "with the bell" : c.args[0]);
    const std::string out = session_output({}, c.args, {{div_key, "/0"}});
    EXPECT_EQ(bells(out), c.bells);
  }
}

// Opening the entry line shows the block cursor with xterm's very visible
// sequence alone, which sets everything the normal one would: the normal
// one before it would be undone at once.
TEST(TerminalBytes, TheEntryCursorIsSentWithoutASequenceUndoneAtOnce) {
  const std::string out = session_output({}, {}, {{"1", "Number:1"}, {"\r", ""}});
  EXPECT_NE(out.find("\x1b[?12;25h"), std::string::npos) << "no block cursor";
  EXPECT_EQ(out.find("\x1b[?12l\x1b[?25h\x1b[?12;25h"), std::string::npos);
}

}  // namespace
}  // namespace e2e
