// Animated pictures of the PC's screen as GIF files (giflib): one frame a
// snapshot, each shown for the same time, looping.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "picture/raster.h"

namespace picture {

class GifFile {
 public:
  // Browsers and most viewers show a frame delayed less than 2/100 s for
  // 1/10 s (a GIF of 10 ms frames would play ten times too slow): no frame
  // is shorter than this.
  static constexpr int shortest_frame_ms = 20;

  // Frames are shown frame_ms apiece (shortest_frame_ms at the least). GIF
  // counts in hundredths of a second: each frame's time is where its end
  // falls, rounded, less where the one before ended, so that a run's times
  // add up exactly (25 ms frames take 3, 2, 3, 2 ... hundredths). A frame
  // longer than GIF's 655.35 s goes on in frames that change nothing.
  GifFile(std::string path, int frame_ms);
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;
  ~GifFile();

  // Adds a frame; all frames have one size and palette. A frame equal to
  // the one before only lengthens its time; any other is stored as the
  // rectangle of dots that changed, in which the dots that did not change
  // are transparent (they compress to almost nothing).
  void add_frame(const raster::Image& image);

  // Writes the last frame and closes the file, which then replaces the name
  // (ReplacementFile). Returns why it could not be written (what had the
  // name is then as it was), or nothing.
  std::optional<std::string> finish();

 private:
  struct Encoder;
  bool write_pending();

  bool write_frame(const raster::Image& frame, int delay_cs, bool still);

  std::string path_;
  int frame_ms_;
  long long shown_ms_ = 0;  // the end of the frames written, in ms
  long long shown_cs_ = 0;  // the same as their delays add it up
  std::unique_ptr<Encoder> encoder_;
  raster::Image written_;  // the screen as the frames so far leave it
  raster::Image pending_;  // the newest frame, not yet written
  long long pending_ms_ = 0;
  bool has_pending_ = false;
  bool finished_ = false;
  std::string error_;
};

}  // namespace picture
