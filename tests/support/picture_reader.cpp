/*
 * Decodes PNG through libpng's simplified API and composites GIF frames onto one RGBA canvas, with
 * a failed read leaving width and height 0.
 */
#include "support/picture_reader.h"

#include <gif_lib.h>
#include <png.h>

namespace test_pictures {

DecodedPng read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  DecodedPng out;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
  // Set between the two calls: begin_read fills in the file's own format, and PNG_IMAGE_SIZE
  // depends on this one.
  png.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  // The fresh result drops the buffer already sized above.
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  return out;
}

DecodedGif read_gif(const std::string& path) {
  DecodedGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.width * out.height) * 4, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& frame = gif->SavedImages[i];
      const GifImageDesc& desc = frame.ImageDesc;
      const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
      GraphicsControlBlock control{};
      // Without a control block giflib sets TransparentColor to -1, which no index matches.
      DGifSavedExtensionToGCB(gif, i, &control);
      for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
          const int index = frame.RasterBits[y * desc.Width + x];
          // A transparent dot shows what the frames before left there.
          if (index == control.TransparentColor) continue;
          const GifColorType c = map->Colors[index];
          // Frame offsets count from the canvas corner: width 10, Top 1, Left 2 puts the frame's
          // first dot at 12, byte 48.
          std::uint8_t* dot =
              &canvas[static_cast<std::size_t>(((desc.Top + y) * out.width + desc.Left + x) * 4)];
          dot[0] = c.Red;
          dot[1] = c.Green;
          dot[2] = c.Blue;
          dot[3] = 0xFF;
        }
      }
      // Pushes a copy, as the next frame draws over this same canvas.
      out.frames.push_back(canvas);
      out.delays_cs.push_back(control.DelayTime);
      out.frame_widths.push_back(desc.Width);
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace test_pictures
