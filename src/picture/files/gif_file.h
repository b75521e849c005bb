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
  // Frames are shown frame_ms apiece (GIF counts in hundredths of a second).
  GifFile(std::string path, int frame_ms);
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;
  ~GifFile();

  // Adds a frame; all frames have one size and palette. A frame equal to
  // the one before only lengthens its time; any other is stored as the
  // rectangle of dots that changed.
  void add_frame(const raster::Image& image);

  // Writes the last frame and closes the file, which then replaces the name
  // (ReplacementFile). Returns why it could not be written (what had the
  // name is then as it was), or nothing.
  std::optional<std::string> finish();

 private:
  struct Encoder;
  bool write_pending();

  std::string path_;
  int frame_cs_;
  std::unique_ptr<Encoder> encoder_;
  raster::Image written_;  // the screen as the frames so far leave it
  raster::Image pending_;  // the newest frame, not yet written
  int pending_cs_ = 0;
  bool has_pending_ = false;
  bool finished_ = false;
  std::string error_;
};

}  // namespace picture
