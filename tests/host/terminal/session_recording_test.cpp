#include "host/terminal/session_recording.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

using test_support::lines_of;
using test_support::read_file;

// The event's text, after its time.
std::string event_body(const std::string& line) {
  // The comma stays in the result: [0.001, "o", "a"] gives , "o", "a"]. The time is cut off
  // because it differs from run to run.
  return line.substr(line.find(','));
}

// Owns a temporary path and unlinks it at the end. A copy would unlink the same path a second
// time, so keep one object for each file.
struct RecordingFile {
  std::string path;
  RecordingFile() {
    char name[] = "/tmp/calbrix-cast-XXXXXX";
    // mkstemp puts the real name in place of the Xs and creates the file, so a recording opened on
    // this path finds an empty file there.
    const int fd = mkstemp(name);
    ::close(fd);
    path = name;
  }
  ~RecordingFile() { ::unlink(path.c_str()); }
};

// A recording that never starts (the start-up failed before the terminal
// was taken) removes the file it made and leaves an old file as it was; one
// that starts replaces what an old file held.
TEST(SessionRecording, ARecordingThatNeverStartsLeavesNoFileAndTheOldOneAsItWas) {
  RecordingFile old_file;
  std::ofstream(old_file.path) << "an old recording\n";
  const std::string new_path = old_file.path + ".new";
  std::string error;
  for (const std::string& path : {old_file.path, new_path}) {
    // The recording is a temporary that is gone once the check is done, so it ends without a size
    // call and never starts.
    ASSERT_TRUE(host::SessionRecording::open(path, error)) << error;
  }
  EXPECT_EQ(read_file(old_file.path), "an old recording\n");
  EXPECT_NE(::access(new_path.c_str(), F_OK), 0) << "an empty recording was left";

  {
    auto recording = host::SessionRecording::open(old_file.path, error);
    ASSERT_TRUE(recording) << error;
    recording->size(80, 25);
  }
  const std::string started = read_file(old_file.path);
  EXPECT_TRUE(started.starts_with("{\"version\": 2")) << started;
  EXPECT_EQ(started.find("an old recording"), std::string::npos);
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The old recording keeps its name until the new one has its header: one
// whose header cannot be written (a file-size limit below a header's size)
// leaves it byte for byte, and nothing else. Through a link, the file it
// leads to is recorded into and the link stays.
TEST(SessionRecording, TheOldFileStaysUntilTheHeaderIsWritten) {
  const test_support::TempDir dir;
  const std::string old_path = dir.file("session.cast"), link = dir.file("link.cast");
  std::ofstream(old_path) << "an old recording\n";
  std::filesystem::create_symlink("session.cast", link);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{40, 40};
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    std::string error;
    auto recording = host::SessionRecording::open(link, error);
    if (!recording) _exit(4);
    recording->size(80, 25);
    const bool refused = recording->error().find("File too large") != std::string::npos;
    recording.reset();
    _exit(refused ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(old_path), "an old recording\n");
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"link.cast", "session.cast"}));

  std::string error;
  auto recording = host::SessionRecording::open(link, error);
  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(read_file(old_path), "an old recording\n");
  recording->size(80, 25);
  EXPECT_TRUE(read_file(old_path).starts_with("{\"version\": 2"));
  recording->output("typed");
  recording.reset();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(lines_of(read_file(old_path)).size(), 2u);
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"link.cast", "session.cast"}));
}

TEST(SessionRecording, WritesTheHeaderThenOutputAndResizeEvents) {
  RecordingFile file;
  ::setenv("TERM", "xterm-\"256\"color", 1);
  std::string error;
  {
    auto recording = host::SessionRecording::open(file.path, error);
    ASSERT_TRUE(recording) << error;
    recording->output("before the start: dropped");
    recording->size(80, 25);
    recording->output("\x1B[H\x0F\"a\\b\"");
    recording->size(80, 25);  // unchanged: no event
    recording->size(100, 30);
  }
  const std::vector<std::string> lines = lines_of(read_file(file.path));
  // The header, one output and one resize: the early output and the repeated 80 by 25 leave no
  // line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with(R"({"version": 2, "width": 80, "height": 25, "timestamp": )"))
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with(R"(, "env": {"TERM": "xterm-\"256\"color"}})")) << lines[0];
  // The clock starts with the recording, so the first output must be stamped below 0.1 seconds.
  EXPECT_TRUE(lines[1].starts_with("[0.0")) << lines[1];
  EXPECT_EQ(event_body(lines[1]), R"(, "o", "\u001b[H\u000f\"a\\b\""])");
  EXPECT_EQ(event_body(lines[2]), R"(, "r", "100x30"])");
}

TEST(SessionRecording, ACharacterCutByAWriteWaitsForItsRest) {
  RecordingFile file;
  std::string error;
  {
    auto recording = host::SessionRecording::open(file.path, error);
    ASSERT_TRUE(recording);
    recording->size(80, 25);
    recording->output("a\xE2\x95");  // the start of U+2550
    // The literal is split because a hex escape takes as many hex digits as follow, and b is one.
    recording->output(
        "\x90"
        "b");
    recording->output("\xE2");  // never completed: written at the end
  }
  const std::vector<std::string> lines = lines_of(read_file(file.path));
  // The header, the a alone, the completed character with its b, and the byte left over when the
  // recording closes.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(event_body(lines[1]), R"(, "o", "a"])");
  EXPECT_EQ(event_body(lines[2]),
            ", \"o\", \"\xE2\x95\x90"
            "b\"]");
  EXPECT_EQ(event_body(lines[3]), R"(, "o", "\u00e2"])");
}

// What the terminal is given is UTF-8 text: its characters from U+0080 are
// themselves in the line, a byte that is no part of one its Latin-1 escape.
TEST(SessionRecording, OutputFromU0080IsUtf8TextInTheLine) {
  RecordingFile file;
  std::string error;
  {
    auto recording = host::SessionRecording::open(file.path, error);
    ASSERT_TRUE(recording) << error;
    recording->size(80, 25);
    recording->output("\xC3\x87\xE2\x95\x94\xC2\xA0");  // Ç╔ and a no-break space
    recording->output("\x80 \xFF");
  }
  const std::vector<std::string> lines = lines_of(read_file(file.path));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(event_body(lines[1]), ", \"o\", \"Ç╔\u00A0\"]");
  EXPECT_EQ(event_body(lines[2]), R"(, "o", "\u0080 \u00ff"])");
}

// A full disk stops the recording with the reason; what was written is
// whole lines, so the file stays a valid recording.
TEST(SessionRecording, AFailedWriteStopsItAndLeavesOnlyWholeLines) {
  std::string error;
  // On Linux /dev/full can be opened, but each write to it fails with "No space left on device".
  auto full = host::SessionRecording::open("/dev/full", error);
  ASSERT_TRUE(full) << error;
  full->size(80, 25);
  EXPECT_EQ(full->error(), "the recording /dev/full stopped: No space left on device");
  full->output("more");
  EXPECT_EQ(full->error(), "the recording /dev/full stopped: No space left on device");

  // A file that may grow no further than 300 bytes takes part of a line:
  // the part is cut off again.
  RecordingFile file;
  // The limit holds for a whole process and a lowered hard limit cannot normally be raised again,
  // so a child takes it and reports through its exit status: 3, 4 and 5 tell which step failed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{300, 300};
    // Going over the limit raises SIGXFSZ, which would kill the child; ignored, it lets the write
    // fail with "File too large" instead.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    auto recording = host::SessionRecording::open(file.path, error);
    if (!recording) _exit(4);
    recording->size(80, 25);
    // 20 outputs of 40 characters are over 800 bytes, so the limit is reached before the loop runs
    // out.
    for (int i = 0; i < 20 && recording->error().empty(); ++i) {
      recording->output(std::string(40, static_cast<char>('a' + i)));
    }
    // _exit runs no destructors, so the partial line must already have been cut off when the write
    // failed.
    _exit(recording->error().find("File too large") != std::string::npos ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = read_file(file.path);
  EXPECT_LE(text.size(), 300u);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "a line cut short: " << text;
  // The header and at least two outputs fitted, so the failure came in the middle of the
  // recording.
  EXPECT_GE(lines_of(text).size(), 3u);
}

struct TailCase {
  const char* name;
  std::string bytes;
  std::size_t incomplete;
};

void PrintTo(const TailCase& c, std::ostream* out) {
  *out << c.name;
}

class IncompleteTail : public testing::TestWithParam<TailCase> {};

// Only the start of a character that can still become a valid one waits
// for the next write; anything else is written now (as its Latin-1
// escapes, host/json_string).
TEST_P(IncompleteTail, OnlyAValidStartWaits) {
  EXPECT_EQ(host::incomplete_utf8_tail(GetParam().bytes), GetParam().incomplete);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, IncompleteTail,
    testing::Values(TailCase{"Ascii", "abc 1", 0},
                    TailCase{"Controls", std::string("\x00\x07\x1B\x7F", 4), 0},
                    TailCase{"BoxDrawing", "\xE2\x95\x90", 0}, TailCase{"TwoBytes", "\xC2\xB7", 0},
                    TailCase{"CutAfterOne", "x\xE2", 1}, TailCase{"CutAfterTwo", "x\xE2\x95", 2},
                    TailCase{"CutFourByte", "\xF0\x9F\x98", 3},
                    TailCase{"StrayContinuation", "\x95", 0}, TailCase{"Overlong", "\xC0\xAF", 0},
                    TailCase{"OverlongStartNeverWaits", "\xE0\x80", 0},
                    TailCase{"Surrogate", "\xED\xA0\x80", 0}, TailCase{"Latin1", "caf\xE9!", 0}),
    [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

}  // namespace
