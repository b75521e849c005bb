#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "picture/files/gif_file.h"
#include "picture/files/png_file.h"
#include "picture/raster.h"
#include "support/picture_reader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_pictures::read_gif;
using test_pictures::read_png;
using test_support::TempDir;

// A screen with something of every kind on it: text in colours, a frame, a
// blinking cell and the cursor.
raster::Image test_screen(pc::Adapter adapter, std::uint8_t salt = 0) {
  pc::Machine machine(adapter);
  const std::uint16_t segment = machine.displayed_segment();
  for (std::uint16_t i = 0; i < 2000; ++i) {
    machine.write_byte(segment, static_cast<std::uint16_t>(2 * i),
                       static_cast<std::uint8_t>(i * 7 + salt));
    machine.write_byte(segment, static_cast<std::uint16_t>(2 * i + 1),
                       static_cast<std::uint8_t>(i % 3 == 0 ? 0x1E : i * 13));
  }
  return raster::render(raster::screen_of(machine));
}

std::vector<std::uint8_t> rgba_of(const raster::Image& image) {
  std::vector<std::uint8_t> rgba;
  raster::to_rgba(image, rgba);
  return rgba;
}

TEST(Png, DecodesToTheRastersDotsOnBothAdaptersAndAtScale) {
  TempDir dir;
  for (const pc::Adapter adapter : {pc::Adapter::color, pc::Adapter::mono}) {
    for (const int scale : {1, 3}) {
      const raster::Image image = raster::scaled(test_screen(adapter), scale);
      const std::string path = dir.file("shot.png");
      ASSERT_EQ(picture::write_png(path, image), std::nullopt);
      const test_pictures::DecodedPng decoded = read_png(path);
      EXPECT_EQ(decoded.width, 720 * scale);
      EXPECT_EQ(decoded.height, (adapter == pc::Adapter::mono ? 350 : 400) * scale);
      EXPECT_TRUE(decoded.rgba == rgba_of(image)) << "scale " << scale;
    }
  }
}

TEST(Png, AFileThatCannotBeWrittenIsSaidAndLeftNoTrace) {
  TempDir dir;
  const std::string missing = dir.file("no/such/dir/shot.png");
  const auto failure = picture::write_png(missing, test_screen(pc::Adapter::color));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "No such file or directory");
  EXPECT_FALSE(fs::exists(missing));

  const auto full = picture::write_png("/dev/full", test_screen(pc::Adapter::color));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(*full, "No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));  // the device stays
}

TEST(Gif, FramesDecodeToTheRastersDotsAndRepeatsLengthenTheFrameBefore) {
  TempDir dir;
  const std::string path = dir.file("demo.gif");
  const raster::Image first = test_screen(pc::Adapter::color);
  raster::Image second = first;
  // Change one cell's worth of dots: the frame stores only that rectangle.
  for (int y = 32; y < 48; ++y) {
    for (int x = 90; x < 99; ++x) second.pixels[static_cast<std::size_t>(y * 720 + x)] = 4;
  }
  const raster::Image third = test_screen(pc::Adapter::color, 1);
  {
    picture::GifFile gif(path, 600);
    for (const raster::Image* frame :
         {&first, &first, static_cast<const raster::Image*>(&second), &third}) {
      gif.add_frame(*frame);
    }
    ASSERT_EQ(gif.finish(), std::nullopt);
  }
  const test_pictures::DecodedGif decoded = read_gif(path);
  ASSERT_EQ(decoded.frames.size(), 3u);
  EXPECT_EQ(decoded.width, 720);
  EXPECT_EQ(decoded.height, 400);
  EXPECT_EQ(decoded.delays_cs, (std::vector<int>{120, 60, 60}));
  EXPECT_EQ(decoded.frame_widths[1], 9);
  EXPECT_TRUE(decoded.frames[0] == rgba_of(first));
  EXPECT_TRUE(decoded.frames[1] == rgba_of(second));
  EXPECT_TRUE(decoded.frames[2] == rgba_of(third));
}

// Frame times are exact over a run: 25 ms frames take 3, 2, 3, 2
// hundredths, four of them 100 ms. No frame is shorter than 2/100 s, which
// browsers would show for 1/10 s: 10 ms frames are 20 ms. A frame longer
// than GIF's 655.35 s goes on in a frame that changes nothing.
TEST(Gif, FrameTimesAddUpExactlyAndPassTheLongestAFrameCanBe) {
  TempDir dir;
  const raster::Image screens[] = {
      test_screen(pc::Adapter::color, 0), test_screen(pc::Adapter::color, 1),
      test_screen(pc::Adapter::color, 2), test_screen(pc::Adapter::color, 3)};
  for (const auto& [ms, delays] :
       {std::pair{25, std::vector<int>{3, 2, 3, 2}}, std::pair{21, std::vector<int>{2, 2, 2, 2}},
        std::pair{10, std::vector<int>{2, 2, 2, 2}}}) {
    {
      picture::GifFile gif(dir.file("fast.gif"), ms);
      for (const raster::Image& screen : screens) gif.add_frame(screen);
      ASSERT_EQ(gif.finish(), std::nullopt);
    }
    EXPECT_EQ(read_gif(dir.file("fast.gif")).delays_cs, delays) << ms << " ms";
  }

  {
    picture::GifFile gif(dir.file("slow.gif"), 60000);
    for (int i = 0; i < 12; ++i) gif.add_frame(screens[0]);  // 720 s
    gif.add_frame(screens[1]);
    ASSERT_EQ(gif.finish(), std::nullopt);
  }
  const test_pictures::DecodedGif slow = read_gif(dir.file("slow.gif"));
  EXPECT_EQ(slow.delays_cs, (std::vector<int>{65535, 72000 - 65535, 6000}));
  ASSERT_EQ(slow.frames.size(), 3u);
  EXPECT_TRUE(slow.frames[1] == rgba_of(screens[0]));
  EXPECT_TRUE(slow.frames[2] == rgba_of(screens[1]));
}

// Inside a frame's rectangle the dots that did not change are transparent,
// in a colour no changed dot has: the frame still decodes to the screen.
TEST(Gif, UnchangedDotsInsideTheRectangleAreTransparent) {
  TempDir dir;
  const raster::Image first = test_screen(pc::Adapter::color);
  raster::Image second = first;
  // Two dots far apart: a large rectangle of which almost all is unchanged.
  second.pixels[10 * 720 + 10] ^= 1;
  second.pixels[390 * 720 + 700] ^= 2;
  const std::string path = dir.file("sparse.gif");
  {
    picture::GifFile gif(path, 100);
    gif.add_frame(first);
    gif.add_frame(second);
    ASSERT_EQ(gif.finish(), std::nullopt);
  }
  const test_pictures::DecodedGif decoded = read_gif(path);
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_EQ(decoded.frame_widths[1], 691);
  EXPECT_TRUE(decoded.frames[1] == rgba_of(second));
  // The whole file is hardly more than the first frame: the second is
  // almost all one transparent colour.
  picture::GifFile alone(dir.file("alone.gif"), 100);
  alone.add_frame(first);
  ASSERT_EQ(alone.finish(), std::nullopt);
  EXPECT_LT(fs::file_size(path), fs::file_size(dir.file("alone.gif")) + 2000);
}

TEST(Gif, AFileThatCannotBeWrittenIsSaid) {
  TempDir dir;
  const std::string missing = dir.file("no/demo.gif");
  picture::GifFile gif(missing, 600);
  gif.add_frame(test_screen(pc::Adapter::mono));
  EXPECT_EQ(gif.finish(), "cannot write " + missing + ": No such file or directory");

  picture::GifFile full("/dev/full", 600);
  full.add_frame(test_screen(pc::Adapter::mono));
  EXPECT_EQ(full.finish(), "cannot write /dev/full: No space left on device");
}

}  // namespace
