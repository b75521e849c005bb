// The headless front end's pictures: each snapshot that a `snap` takes as a
// PNG file named by a pattern, and all of them as the frames of one GIF.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "picture/files/gif_file.h"

namespace host {

struct PictureOptions {
  std::optional<std::string> png_pattern;  // --png
  std::optional<std::string> gif_path;     // --gif
  int frame_ms = 600;                      // --frame-ms
  int scale = 1;                           // --scale, 1 to 4
};

// A --png pattern: text with at most one printf-style %d (flags: 0 and a
// width, as in %02d or %3d) for the snapshot's number from 1, and %% for a
// percent sign.
struct PngPattern {
  std::string before, after;
  bool numbered = false;
  bool zero_padded = false;
  int width = 0;

  std::string name(int number) const;
};

// The pattern, or why it cannot be taken. A pattern without
// %d names one file, so it is taken only when the script takes one snap.
struct PngPatternResult {
  std::optional<PngPattern> pattern;
  std::string error;
};
PngPatternResult parse_png_pattern(const std::string& text, int snaps);

class SnapshotPictures {
 public:
  // `png` is the parsed --png pattern, if there is one.
  SnapshotPictures(const PictureOptions& options, std::optional<PngPattern> png);
  ~SnapshotPictures();

  // Pictures of the screen as it stands. After the first failure nothing
  // more is written.
  void take(const pc::Machine& machine);

  // Closes the GIF. Returns the first failure's message, or nothing.
  std::optional<std::string> finish();

 private:
  PictureOptions options_;
  std::optional<PngPattern> png_;
  std::unique_ptr<picture::GifFile> gif_;
  raster::Image image_;
  int taken_ = 0;
  std::string error_;
};

}  // namespace host
