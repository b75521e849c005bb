#include "picture/files/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "picture/files/replacement_file.h"

namespace picture {

namespace {

// libpng reports errors through longjmp; this keeps its first message.
struct PngErrors {
  std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  if (errors->message.empty()) errors->message = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The write itself, apart from the file's opening and closing, so that the
// longjmp out of libpng crosses no object with a destructor.
bool write_rows(std::FILE* file, const raster::Image& image, png_bytepp rows, PngErrors& errors) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = image.palette[static_cast<std::size_t>(i)];
    palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                  static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one byte a dot in, two dots a byte in the file
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> write_png(const std::string& path, const raster::Image& image) {
  ReplacementFile target(path);
  if (target.fd() < 0) return target.error();
  // The stream has a descriptor of its own, so that the file is still open
  // for its flush to the disk when the stream is closed.
  const int stream_fd = ::dup(target.fd());
  std::FILE* file = stream_fd < 0 ? nullptr : ::fdopen(stream_fd, "wb");
  if (!file) {
    const int cause = errno;
    if (stream_fd >= 0) ::close(stream_fd);
    return std::string(std::strerror(cause));
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
        image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
  }
  PngErrors errors;
  errno = 0;
  const bool written = write_rows(file, image, rows.data(), errors);
  const int write_errno = errno;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flush_errno = errno;
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  if (written && flushed && closed) return target.commit();
  // The temporary file goes with `target`; the old one stays.
  const int cause = !flushed ? flush_errno : !closed ? close_errno : write_errno;
  if (cause != 0) return std::string(std::strerror(cause));
  return errors.message.empty() ? std::string("write failed") : errors.message;
}

}  // namespace picture
