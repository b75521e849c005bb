#include "picture/files/gif_file.h"

#include <gif_lib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "picture/files/replacement_file.h"

namespace picture {

struct GifFile::Encoder {
  explicit Encoder(const std::string& path) : file(path) {}
  ReplacementFile file;
  GifFileType* gif = nullptr;
  std::vector<GifPixelType> line;
};

namespace {

constexpr int max_delay_cs = 0xFFFF;

// giflib's own message, or the system's where a write failed (disk full).
std::string gif_error(const std::string& path, int code) {
  const int cause = errno;
  const bool system_error = code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL ||
                            code == E_GIF_ERR_CLOSE_FAILED || code == E_GIF_ERR_OPEN_FAILED;
  if (system_error && cause != 0) {
    return "cannot write " + path + ": " + std::strerror(cause);
  }
  const char* text = GifErrorString(code);
  return "cannot write " + path + ": " + (text ? text : "write failed");
}

// The smallest rectangle holding every dot in which the two images differ.
struct Rect {
  int left, top, width, height;
};

Rect changed_rect(const raster::Image& before, const raster::Image& after) {
  int left = after.width, right = -1, top = after.height, bottom = -1;
  for (int y = 0; y < after.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width);
    for (int x = 0; x < after.width; ++x) {
      if (before.pixels[row + static_cast<std::size_t>(x)] ==
          after.pixels[row + static_cast<std::size_t>(x)]) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return {0, 0, 1, 1};  // no change: one dot, as GIF needs an image
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

GifFile::GifFile(std::string path, int frame_ms)
    : path_(std::move(path)),
      frame_ms_(std::max(frame_ms, shortest_frame_ms)),
      encoder_(std::make_unique<Encoder>(path_)) {
  if (encoder_->file.fd() < 0) {
    error_ = "cannot write " + path_ + ": " + encoder_->file.error();
    return;
  }
  // giflib closes the descriptor it is given; the file's own stays open
  // for its flush to the disk.
  const int fd = ::dup(encoder_->file.fd());
  if (fd < 0) {
    const int cause = errno;
    error_ = "cannot write " + path_ + ": " + std::strerror(cause);
    return;
  }
  int code = 0;
  encoder_->gif = EGifOpenFileHandle(fd, &code);
  if (!encoder_->gif) {
    ::close(fd);
    error_ = gif_error(path_, code);
  }
}

GifFile::~GifFile() {
  if (!finished_) finish();
}

void GifFile::add_frame(const raster::Image& image) {
  if (!error_.empty()) return;
  if (has_pending_ && image.pixels == pending_.pixels) {
    pending_ms_ += frame_ms_;
    return;
  }
  if (has_pending_ && !write_pending()) return;
  pending_ = image;
  pending_ms_ = frame_ms_;
  has_pending_ = true;
}

bool GifFile::write_pending() {
  GifFileType* gif = encoder_->gif;
  const raster::Image& frame = pending_;
  errno = 0;
  if (written_.pixels.empty()) {
    GifColorType colors[16];
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t rgb = frame.palette[static_cast<std::size_t>(i)];
      colors[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                   static_cast<GifByteType>(rgb)};
    }
    ColorMapObject* map = GifMakeMapObject(16, colors);
    EGifSetGifVersion(gif, true);
    const int put = EGifPutScreenDesc(gif, frame.width, frame.height, 8, 0, map);
    GifFreeMapObject(map);
    // The NETSCAPE2.0 extension: loop for ever.
    static const GifByteType loop_forever[3] = {1, 0, 0};
    if (put == GIF_ERROR || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, loop_forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
      error_ = gif_error(path_, gif->Error);
      return false;
    }
  }
  // The frame's time: from where the frames so far end to where it ends,
  // both rounded to hundredths, so that no rounding adds up over a run.
  shown_ms_ += pending_ms_;
  const long long end_cs = (shown_ms_ + 5) / 10;
  // Never below 2: each frame is 20 ms or more, and rounding half up,
  // round(x + 2) = round(x) + 2.
  long long delay_cs = end_cs - shown_cs_;
  shown_cs_ += delay_cs;
  const long long first_cs = std::min<long long>(delay_cs, max_delay_cs);
  if (!write_frame(frame, static_cast<int>(first_cs), false)) return false;
  // Longer than one GIF frame can be shown: frames that change nothing.
  for (delay_cs -= first_cs; delay_cs > 0; delay_cs -= max_delay_cs) {
    if (!write_frame(frame, static_cast<int>(std::min<long long>(delay_cs, max_delay_cs)), true)) {
      return false;
    }
  }
  has_pending_ = false;
  return true;
}

// One frame: the rectangle that changed since the screen the frames before
// left (`written_`), or for `still` a single unchanged dot, shown for
// `delay_cs`.
bool GifFile::write_frame(const raster::Image& frame, int delay_cs, bool still) {
  GifFileType* gif = encoder_->gif;
  const bool first = written_.pixels.empty();
  const Rect rect = first   ? Rect{0, 0, frame.width, frame.height}
                    : still ? Rect{0, 0, 1, 1}
                            : changed_rect(written_, frame);
  // Dots that did not change are drawn in a colour that no changed dot of
  // the rectangle has, made transparent; with all 16 in use, none is.
  int transparent = NO_TRANSPARENT_COLOR;
  if (!first) {
    bool used[16] = {};
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
      for (int x = rect.left; x < rect.left + rect.width; ++x) {
        const std::size_t at = row + static_cast<std::size_t>(x);
        if (frame.pixels[at] != written_.pixels[at]) used[frame.pixels[at] & 15] = true;
      }
    }
    for (int i = 0; i < 16 && transparent == NO_TRANSPARENT_COLOR; ++i) {
      if (!used[i]) transparent = i;
    }
  }
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, transparent};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
      EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, nullptr) ==
          GIF_ERROR) {
    error_ = gif_error(path_, gif->Error);
    return false;
  }
  encoder_->line.resize(static_cast<std::size_t>(rect.width));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                            static_cast<std::size_t>(rect.left);
    for (int x = 0; x < rect.width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const bool same = !first && frame.pixels[at] == written_.pixels[at];
      encoder_->line[static_cast<std::size_t>(x)] = same && transparent != NO_TRANSPARENT_COLOR
                                                        ? static_cast<GifPixelType>(transparent)
                                                        : frame.pixels[at];
    }
    if (EGifPutLine(gif, encoder_->line.data(), rect.width) == GIF_ERROR) {
      error_ = gif_error(path_, gif->Error);
      return false;
    }
  }
  if (first)
    written_ = frame;
  else if (!still)
    written_.pixels = frame.pixels;
  return true;
}

std::optional<std::string> GifFile::finish() {
  if (finished_) return error_.empty() ? std::nullopt : std::optional<std::string>(error_);
  finished_ = true;
  if (encoder_->gif) {
    if (error_.empty() && has_pending_) write_pending();
    if (error_.empty() && written_.pixels.empty()) error_ = "cannot write " + path_ + ": no frame";
    int code = 0;
    errno = 0;
    if (EGifCloseFile(encoder_->gif, &code) == GIF_ERROR && error_.empty()) {
      error_ = gif_error(path_, code);
    }
    encoder_->gif = nullptr;
  }
  // A failed file is dropped with the encoder; the old one stays.
  if (error_.empty()) {
    if (const auto failure = encoder_->file.commit())
      error_ = "cannot write " + path_ + ": " + *failure;
  }
  return error_.empty() ? std::nullopt : std::optional<std::string>(error_);
}

}  // namespace picture
