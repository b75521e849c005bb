// Pictures take their name only when whole: the old file stays through any
// failure, a symbolic link is replaced and not followed, nothing is left
// behind under another name.
#include "picture/files/replacement_file.h"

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

TEST_P(Replacement, ASymbolicLinkIsReplacedNotFollowed) {
  TempDir dir;
  const std::string target = dir.file("target"), link = dir.file("link");
  put(target, "the link's target");
  fs::create_symlink(target, link);
  ASSERT_TRUE((*GetParam())(link));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(contents(target), "the link's target");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"link", "target"}));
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

TEST(ReplacementFile, ADeviceIsWrittenIntoAndADirectoryRefused) {
  picture::ReplacementFile null("/dev/null");
  ASSERT_GE(null.fd(), 0);
  EXPECT_EQ(::write(null.fd(), "x", 1), 1);
  EXPECT_EQ(null.commit(), std::nullopt);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  TempDir dir;
  picture::ReplacementFile directory(dir.path.string());
  // A refusal shows in the negative fd, before anything is written, and error says why.
  EXPECT_LT(directory.fd(), 0);
  EXPECT_EQ(directory.error(), "Is a directory");
  EXPECT_TRUE(names_in(dir).empty());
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
