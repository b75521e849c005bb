/*
 * Splits a picture name pattern into its parts, then draws the machine's screen at each take() and
 * hands the image to a PNG file, a GIF or both. parse_png_pattern() comes first, as its result
 * goes to the constructor; finish() comes after the last take(). Failures share one message
 * string, which keeps the first and stops later drawing.
 */
#include "host/headless/pictures/snapshot_pictures.h"

#include <utility>

#include "picture/files/png_file.h"

namespace host {

namespace {

constexpr int max_width = 9;  // keeps a name's number within reason

}  // namespace

std::string PngPattern::name(int number) const {
  if (!numbered) return before;
  std::string digits = std::to_string(number);
  // The width is a minimum: with width 2, 7 becomes "07" or " 7", and 123 stays whole.
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), zero_padded ? '0' : ' ');
  }
  return before + digits + after;
}

PngPatternResult parse_png_pattern(const std::string& text, int snaps) {
  auto fail = [](const std::string& why) { return PngPatternResult{std::nullopt, why}; };
  PngPattern pattern;
  // The half being filled: the text before the number until a %d is read, the text after it from
  // then on.
  std::string* part = &pattern.before;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *part += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    const bool zero = j < text.size() && text[j] == '0';
    if (zero) ++j;
    int width = 0;
    // The width is tested before each digit, so it cannot pass 99: %12d stops at 12 and is refused
    // below, and a longer run of digits cannot overflow.
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width <= max_width) {
      width = width * 10 + (text[j++] - '0');
    }
    if (j >= text.size() || text[j] != 'd' || width > max_width) {
      return fail("a % must start %d, %0Nd or %Nd (N up to 9) or be %%");
    }
    if (pattern.numbered) return fail("only one %d may number the pictures");
    pattern.numbered = true;
    pattern.zero_padded = zero;
    pattern.width = width;
    part = &pattern.after;
    // Leaves i on the d, which the loop's own step then passes.
    i = j;
  }
  if (!pattern.numbered && pattern.before.empty()) return fail("names no file");
  if (snaps == 0) return fail("the script takes no snap");
  if (!pattern.numbered && snaps > 1) {
    return fail("the script takes " + std::to_string(snaps) +
                " snaps: give the name a %d for their numbers");
  }
  return {pattern, ""};
}

SnapshotPictures::SnapshotPictures(const PictureOptions& options, std::optional<PngPattern> png)
    : options_(options), png_(std::move(png)) {
  if (options_.gif_path)
    gif_ = std::make_unique<picture::GifFile>(*options_.gif_path, options_.frame_ms);
}

SnapshotPictures::~SnapshotPictures() = default;

void SnapshotPictures::take(const pc::Machine& machine) {
  ++taken_;
  if (!error_.empty()) return;
  raster::render(raster::screen_of(machine), image_);
  const raster::Image scaled =
      options_.scale > 1 ? raster::scaled(image_, options_.scale) : raster::Image{};
  const raster::Image& picture = options_.scale > 1 ? scaled : image_;
  if (png_) {
    const std::string name = png_->name(taken_);
    // A failed PNG does not keep this snapshot out of the GIF; only later calls return early.
    if (const auto failure = picture::write_png(name, picture))
      error_ = "cannot write " + name + ": " + *failure;
  }
  if (gif_) gif_->add_frame(picture);
}

std::optional<std::string> SnapshotPictures::finish() {
  if (gif_) {
    // The GIF is finished even after a PNG failed, but that earlier message is the one returned.
    const auto failure = gif_->finish();
    if (failure && error_.empty()) error_ = *failure;
  }
  return error_.empty() ? std::nullopt : std::optional<std::string>(error_);
}

}  // namespace host
