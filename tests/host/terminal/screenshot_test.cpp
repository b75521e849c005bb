/*
 * Checks how screenshots are named, what they hold and what is reported when one cannot be saved.
 * The naming test uses a fixed calendar time, while the others save into a temporary directory and
 * judge by the returned message and the files found there. The picture itself is compared with a
 * fresh rendering of the same machine, so the raster is the reference and only the path from the
 * raster to the PNG is tested here.
 */
#include "host/terminal/screenshot.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "picture/raster.h"
#include "support/picture_reader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A set drops the order of directory_iterator, which is unspecified, so callers can compare whole
// listings.
std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(Screenshot, IsNamedByTheLocalTimeAndNumberedWithinOneSecond) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so 126 and 0 stand for January 2026, written
  // 202601 in the name.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  EXPECT_EQ(host::screenshot_name(when, 1), "calbrix-20260105-070809.png");
  EXPECT_EQ(host::screenshot_name(when, 2), "calbrix-20260105-070809-2.png");
  EXPECT_EQ(host::screenshot_name(when, 12), "calbrix-20260105-070809-12.png");
}

// The PC's screen as the raster draws it, under the first free name; two
// shots in one second keep both.
TEST(Screenshot, WritesTheScreenAsTheRasterDrawsItUnderAFreeName) {
  for (const pc::Adapter adapter : {pc::Adapter::color, pc::Adapter::mono}) {
    test_support::TempDir dir;
    pc::Machine machine(adapter);
    const std::uint16_t segment = machine.displayed_segment();
    // 2000 cells are 80 columns by 25 rows, with the character at the even offset and its
    // attribute at the odd one. The casts keep the low byte: cell 24 gets character 264 - 256 = 8.
    for (std::uint16_t i = 0; i < 2000; ++i) {
      machine.write_byte(segment, static_cast<std::uint16_t>(2 * i),
                         static_cast<std::uint8_t>(i * 11));
      machine.write_byte(segment, static_cast<std::uint16_t>(2 * i + 1),
                         static_cast<std::uint8_t>(i * 5));
    }
    // One time value serves both shots and the expected names; reading the clock again could cross
    // into the next second and give the second shot an unnumbered name.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string first = host::screenshot_name(local, 1);
    const std::string second = host::screenshot_name(local, 2);

    // The folder is named, made absolute.
    const std::string folder = std::filesystem::absolute(dir.path).lexically_normal().string();
    EXPECT_EQ(host::take_screenshot(machine, dir.path.string(), now),
              "Screenshot saved: " + first + " in " + folder);
    EXPECT_EQ(host::take_screenshot(machine, dir.path.string(), now),
              "Screenshot saved: " + second + " in " + folder);
    // Comparing the whole listing also shows that no temporary file stays beside the two pictures.
    EXPECT_EQ(files_in(dir.path), (std::set<std::string>{first, second}));

    std::vector<std::uint8_t> expected;
    raster::to_rgba(raster::render(raster::screen_of(machine)), expected);
    const test_pictures::DecodedPng shot = test_pictures::read_png(dir.file(first));
    EXPECT_EQ(shot.width, 720);
    // Both pictures hold 25 text rows: 14 lines each make 350, 16 lines each make 400.
    EXPECT_EQ(shot.height, adapter == pc::Adapter::mono ? 350 : 400);
    // EXPECT_TRUE keeps a mismatch from printing the vectors, which hold 720 * 400 * 4 = 1152000
    // bytes for the color adapter.
    EXPECT_TRUE(shot.rgba == expected) << "the screenshot's dots differ from the raster's";
  }
}

TEST(Screenshot, AFailureIsSaidAndLeavesNothingBehind) {
  test_support::TempDir dir;
  const pc::Machine machine(pc::Adapter::color);
  const std::time_t now = std::time(nullptr);
  EXPECT_EQ(host::take_screenshot(machine, dir.file("missing"), now),
            "Screenshot not saved: No such file or directory");
  // A file where the directory should be.
  { std::ofstream(dir.file("plain")) << "x"; }
  EXPECT_EQ(host::take_screenshot(machine, dir.file("plain"), now),
            "Screenshot not saved: Not a directory");
  // The test's own file has to go first, so that anything still listed was left by a failed shot,
  // including a "missing" directory made on the way.
  fs::remove(dir.file("plain"));
  EXPECT_TRUE(files_in(dir.path).empty());
}

}  // namespace
