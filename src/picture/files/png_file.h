// Still pictures of the PC's screen as PNG files (libpng).
#pragma once

#include <optional>
#include <string>

#include "picture/raster.h"

namespace picture {

// Writes the image as a 4-bit palette PNG. Returns why the file could not be
// written (the system's or libpng's reason, without the path), or nothing on
// success. The file replaces the name only when whole (ReplacementFile): a
// failure leaves what had the name as it was.
std::optional<std::string> write_png(const std::string& path, const raster::Image& image);

}  // namespace picture
