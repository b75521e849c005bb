// Pictures read back as a viewer shows them: PNG and GIF files decoded to
// RGBA dots with libpng and giflib, so that tests compare pixels, not the
// bytes (which depend on zlib and giflib).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_pictures {

struct DecodedPng {
  int width = 0, height = 0;  // 0 when the file cannot be read
  std::vector<std::uint8_t> rgba;
};
DecodedPng read_png(const std::string& path);

// Every frame of a GIF as the viewer shows it, each frame drawn over the
// ones before, and how long each is shown.
struct DecodedGif {
  int width = 0, height = 0;                      // 0 when the file cannot be read
  std::vector<std::vector<std::uint8_t>> frames;  // RGBA
  std::vector<int> delays_cs;
  std::vector<int> frame_widths;  // of the rectangle each frame stores
};
DecodedGif read_gif(const std::string& path);

}  // namespace test_pictures
