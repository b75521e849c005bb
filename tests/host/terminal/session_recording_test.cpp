/*
 * Checks the session recording: a JSON header line, then one line for each output or resize event.
 * A recording is opened, started by its first size call, fed with output and ended by its
 * destructor, so the tests close it in an inner scope before they read the file. The later tests
 * cover characters split between writes, writes that fail, and the two helpers that escape text
 * for JSON and measure an unfinished UTF-8 character.
 */
#include "host/terminal/session_recording.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A last line without its newline counts too, so a test for whole lines must also look at the last
// byte of the text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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

// incomplete is the number of bytes at the end that may still grow into a valid character, and so
// are worth holding back.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string json;
  std::size_t incomplete;
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
  *out << c.name;
}

class JsonBody : public testing::TestWithParam<Utf8Case> {};

TEST_P(JsonBody, ValidUtf8StaysAndEveryOtherByteIsEscaped) {
  EXPECT_EQ(host::json_string_body(GetParam().bytes), GetParam().json);
  EXPECT_EQ(host::incomplete_utf8_tail(GetParam().bytes), GetParam().incomplete);
}

// E2 95 could still become U+2550, so it counts 2, while E0 80 can start no valid character and
// counts 0. Controls gives its length of 4 because the string begins with a NUL.
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonBody,
    testing::Values(Utf8Case{"Ascii", "abc 1", "abc 1", 0},
                    Utf8Case{"Controls", std::string("\x00\x07\x1B\x7F", 4),
                             R"(\u0000\u0007\u001b\u007f)", 0},
                    Utf8Case{"BoxDrawing", "\xE2\x95\x90", "\xE2\x95\x90", 0},
                    Utf8Case{"TwoBytes", "\xC2\xB7", "\xC2\xB7", 0},
                    Utf8Case{"CutAfterOne", "x\xE2", R"(x\u00e2)", 1},
                    Utf8Case{"CutAfterTwo", "x\xE2\x95", R"(x\u00e2\u0095)", 2},
                    Utf8Case{"CutFourByte", "\xF0\x9F\x98", R"(\u00f0\u009f\u0098)", 3},
                    Utf8Case{"StrayContinuation", "\x95", R"(\u0095)", 0},
                    Utf8Case{"Overlong", "\xC0\xAF", R"(\u00c0\u00af)", 0},
                    Utf8Case{"OverlongStartNeverWaits", "\xE0\x80", R"(\u00e0\u0080)", 0},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", R"(\u00ed\u00a0\u0080)", 0},
                    Utf8Case{"Latin1", "caf\xE9!", R"(caf\u00e9!)", 0}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
