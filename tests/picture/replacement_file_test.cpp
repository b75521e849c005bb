// Pictures take their name only when whole: the old file stays through any
// failure, a symbolic link leads to the new file, nothing is left behind
// under another name; what is no regular file is written into, and what
// cannot be written is refused before anything is made.
#include "picture/files/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "picture/files/gif_file.h"
#include "picture/files/output_target.h"
#include "picture/files/png_file.h"
#include "picture/raster.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// A file that cannot be opened reads as an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, so the text is in the file before
// the caller goes on.
void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sorted, as directory order is unspecified. A leftover temporary file would show up as an extra
// name.
std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Varied cells keep the encoded picture large: the failed-write test needs more than 1024 bytes
// from each writer.
raster::Image screen() {
  pc::Machine machine(pc::Adapter::color);
  for (std::uint16_t i = 0; i < 4000; ++i) {
    machine.write_byte(machine.displayed_segment(), i, static_cast<std::uint8_t>(i * 37 + 11));
  }
  return raster::render(raster::screen_of(machine));
}

// Writers of each kind, as the front ends use them.
using Writer = std::function<bool(const std::string& path)>;
const Writer png_writer = [](const std::string& path) {
  return !picture::write_png(path, screen()).has_value();
};
const Writer gif_writer = [](const std::string& path) {
  picture::GifFile gif(path, 600);
  gif.add_frame(screen());
  return !gif.finish().has_value();
};
const Writer plain_writer = [](const std::string& path) {
  picture::ReplacementFile file(path);
  const std::string text(10000, 'x');
  // The order matters: the file is committed only after a full write. Under the 1024-byte limit of
  // the failed-write test, write cannot take all 10000 bytes, so commit is not reached and the
  // object is destroyed uncommitted.
  return file.fd() >= 0 &&
         ::write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
         !file.commit().has_value();
};

// The parameters are pointers, so the name generator can tell the writers apart by address;
// std::function objects cannot be compared with each other.
class Replacement : public testing::TestWithParam<const Writer*> {};

TEST_P(Replacement, ReplacesTheFileWhenWholeAndLeavesNothingElse) {
  TempDir dir;
  const std::string path = dir.file("picture");
  // Three bytes, so longer content shows that the file was replaced. The mode is then set with
  // chmod, which the umask does not alter.
  put(path, "old");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE((*GetParam())(path));
  EXPECT_GT(contents(path).size(), 3u);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));  // kept from the old file
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"picture"});
}

// Through a chain of links, relative and absolute, the file at the end is
// replaced in its own directory, keeping its permissions; the links stay.
TEST_P(Replacement, ALinkLeadsToTheNewFile) {
  TempDir dir;
  fs::create_directory(dir.path / "pictures");
  const std::string target = dir.file("pictures/target");
  put(target, "the old picture");
  ::chmod(target.c_str(), 0604);
  fs::create_symlink("pictures/target", dir.file("near"));
  fs::create_symlink(dir.file("near"), dir.file("far"));
  ASSERT_TRUE((*GetParam())(dir.file("far")));
  EXPECT_TRUE(fs::is_symlink(dir.file("far")));
  EXPECT_TRUE(fs::is_symlink(dir.file("near")));
  EXPECT_GT(contents(target).size(), 100u);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0604));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"far", "near", "pictures"}));
  EXPECT_EQ(fs::directory_iterator(dir.path / "pictures")->path().filename(), "target");
}

// Past the file-size limit (as on a full disk) the write fails; the old file
// is there byte for byte, and no part of the new one anywhere. In a child,
// which the limit may not outlive.
TEST_P(Replacement, AFailedWriteKeepsTheOldFileByteForByte) {
  TempDir dir;
  const std::string path = dir.file("picture");
  const std::string old = "the old picture, whole";
  put(path, old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ would kill the child. Ignored, it lets the write past the limit fail with
    // EFBIG, which the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips the exit handlers and buffered output copied from the parent, and the child's
    // TempDir is not destroyed. Status 1 means the writer itself reported failure; death by a
    // signal is caught by WIFEXITED.
    _exit((*GetParam())(path) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the write should have failed";
  EXPECT_EQ(contents(path), old);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"picture"});
}

INSTANTIATE_TEST_SUITE_P(Writers, Replacement,
                         testing::Values(&png_writer, &gif_writer, &plain_writer),
                         [](const auto& info) {
                           return info.param == &png_writer   ? std::string("Png")
                                  : info.param == &gif_writer ? std::string("Gif")
                                                              : std::string("Plain");
                         });

TEST(ReplacementFile, ADeviceIsWrittenInto) {
  picture::ReplacementFile null("/dev/null");
  ASSERT_GE(null.fd(), 0);
  EXPECT_FALSE(null.replaces());
  EXPECT_EQ(::write(null.fd(), "x", 1), 1);
  EXPECT_EQ(null.commit(), std::nullopt);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Names that cannot be written are refused before anything is made, with
// the reason a message ends with.
TEST(ReplacementFile, RefusesWhatCannotBeAFile) {
  TempDir dir;
  fs::create_directory(dir.path / "folder");
  fs::create_symlink(dir.file("folder"), dir.file("to-folder"));
  fs::create_symlink(dir.file("gone"), dir.file("dangling"));
  fs::create_symlink("loop", dir.file("loop"));
  struct Case {
    std::string name, error;
  };
  const std::vector<Case> cases = {
      {dir.file("folder"), "Is a directory"},
      {dir.file("folder/"), "Is a directory"},
      {dir.file("folder/.."), "Is a directory"},
      {dir.file("to-folder"), "Is a directory"},
      {dir.file("dangling"), "a link to " + dir.file("gone") + ", which is not there"},
      {dir.file("loop"), "Too many levels of symbolic links"},
      {dir.file("missing/picture.png"), "No such file or directory"},
      {dir.file("dangling/picture.png"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    picture::ReplacementFile file(c.name);
    EXPECT_LT(file.fd(), 0) << c.name;
    EXPECT_EQ(file.error(), c.error) << c.name;
    EXPECT_EQ(file.commit(), c.error) << c.name;
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"dangling", "folder", "loop", "to-folder"}));
  EXPECT_TRUE(fs::is_empty(dir.path / "folder"));
}

// What names a descriptor is never resolved to the file behind it: these
// are only looked at, so that no test can ever replace the system's own
// /dev/stdout.
TEST(OutputTarget, DescriptorsAndTheKernelsFoldersAreNoFilesToMake) {
  using Kind = picture::OutputTarget::Kind;
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const picture::OutputTarget target = picture::resolve_output(name);
    EXPECT_EQ(target.kind, Kind::write_into) << name;
    EXPECT_EQ(target.descriptor, 1) << name;
  }
  EXPECT_EQ(picture::resolve_output("/dev/null").kind, Kind::write_into);
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c : {Case{"/dev/calbrix-no-such-picture.png", "calbrix makes no file in /dev"},
                        Case{"/proc/calbrix.png", "calbrix writes no file in /proc or /sys"},
                        Case{"/proc/self/status", "calbrix writes no file in /proc or /sys"},
                        Case{"/sys/calbrix.png", "calbrix writes no file in /proc or /sys"},
                        Case{"/dev/fd/987654", "descriptor 987654 is not open"}}) {
    const picture::OutputTarget target = picture::resolve_output(c.name);
    EXPECT_EQ(target.kind, Kind::refused) << c.name;
    EXPECT_EQ(target.error, c.error) << c.name;
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status("/dev/calbrix-no-such-picture.png")));
}

// A link of the test's own into /proc/self/fd stands for /dev/stdout: the
// descriptor's file is written into where it stands (a pipe, or a file
// opened to append, which keeps what it held), and the link stays.
TEST(ReplacementFile, ALinkToADescriptorIsWrittenIntoTheDescriptor) {
  TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string log = dir.file("log");
  put(log, "before;");
  const int append_fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(append_fd, 0);
  for (const int fd : {pipe_fds[1], append_fd}) {
    const std::string link = dir.file("out-" + std::to_string(fd));
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
    picture::ReplacementFile file(link);
    ASSERT_GE(file.fd(), 0) << file.error();
    EXPECT_FALSE(file.replaces());
    EXPECT_EQ(::write(file.fd(), "picture", 7), 7);
    EXPECT_EQ(file.commit(), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link));
  }
  char read_back[16] = {};
  EXPECT_EQ(::read(pipe_fds[0], read_back, sizeof read_back), 7);
  EXPECT_EQ(std::string(read_back), "picture");
  EXPECT_EQ(contents(log), "before;picture");
  for (const int fd : {pipe_fds[0], pipe_fds[1], append_fd}) ::close(fd);
}

// A FIFO that nobody reads yet: the wait is said, and the picture goes in
// once a reader comes (here the notice itself opens the reading end).
int fifo_reader = -1;
std::string fifo_waited_for;
TEST(ReplacementFile, AFifoIsWrittenIntoOnceItHasAReader) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  picture::set_wait_notice([](const std::string& name) {
    fifo_waited_for = name;
    fifo_reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  });
  {
    picture::ReplacementFile file(fifo);
    ASSERT_GE(file.fd(), 0) << file.error();
    EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(::write(file.fd(), "GIF89a", 6), 6);
    EXPECT_EQ(file.commit(), std::nullopt);
  }
  picture::set_wait_notice(nullptr);
  EXPECT_EQ(fifo_waited_for, fifo);
  ASSERT_GE(fifo_reader, 0);
  char read_back[8] = {};
  EXPECT_EQ(::read(fifo_reader, read_back, sizeof read_back), 6);
  ::close(fifo_reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A name as long as a name may be still has room for its temporary file,
// whose own name is cut short.
TEST(ReplacementFile, TheLongestNameIsWritten) {
  TempDir dir;
  for (const std::size_t length : {247u, 248u, 255u}) {
    const std::string path = dir.file(std::string(length - 4, 'n') + ".png");
    put(path, "old");
    ASSERT_TRUE(png_writer(path)) << length;
    EXPECT_TRUE(contents(path).starts_with("\x89PNG")) << length;
    fs::remove(path);
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// An unfinished file put in place is there, whole so far, and stays open
// for more; the commit then only closes it.
TEST(ReplacementFile, PutInPlaceKeepsWriting) {
  TempDir dir;
  const std::string path = dir.file("recording");
  put(path, "the old recording");
  picture::ReplacementFile file(path);
  ASSERT_GE(file.fd(), 0);
  EXPECT_EQ(::write(file.fd(), "header;", 7), 7);
  EXPECT_EQ(contents(path), "the old recording");
  EXPECT_EQ(file.put_in_place(), std::nullopt);
  EXPECT_EQ(contents(path), "header;");
  EXPECT_EQ(::write(file.fd(), "event;", 6), 6);
  EXPECT_EQ(file.commit(), std::nullopt);
  EXPECT_EQ(contents(path), "header;event;");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"recording"});
}

TEST(ReplacementFile, NotCommittedLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("picture");
  put(path, "old");
  {
    // The inner block destroys the object before the checks; without commit the three bytes
    // written must not reach the path.
    picture::ReplacementFile file(path);
    ASSERT_GE(file.fd(), 0);
    EXPECT_EQ(::write(file.fd(), "new", 3), 3);
  }
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"picture"});
}

}  // namespace
