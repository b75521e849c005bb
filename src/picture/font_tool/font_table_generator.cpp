// Builds the raster's font table from the TrueType faces of fonts-pc, at
// build time: every code page 437 glyph rasterised with FreeType into the
// cell grid of its adapter, checked, and written out as C++.
//
//   font_table_generator OUTPUT.cpp VGA.ttf MDA.ttf
//
// The faces are drawn on a grid of 100 font units a dot, so rendering at the
// size where a cell is 9 dots wide gives the ROM's dots exactly. The tool
// refuses a face that lacks any of the 256 glyphs, that draws beside the
// cell, that draws nothing for a visible character, or whose ninth column
// breaks the adapter's rule (the eighth repeated for C0h-DFh, blank
// otherwise): the table keeps 8 dots and the renderer makes the ninth.
// Dots above or below the cell are cut off, as the character generator
// shows only the cell's scan lines (the MDA face's Y has one above), and
// the table says which glyphs lost any.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "pc/cp437.h"
#include "picture/font.h"

namespace {

constexpr int cell_width = raster::cell_width;
constexpr int max_height = raster::max_cell_height;
using Cell = std::array<std::array<bool, cell_width>, max_height>;

std::string hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v);
  return text;
}

class FaceError : public std::runtime_error {
 public:
  FaceError(const std::string& path, const std::string& what)
      : std::runtime_error(path + ": " + what) {}
};

bool blank_character(unsigned code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

bool repeats_eighth_column(unsigned code) {
  return code >= 0xC0 && code <= 0xDF;
}

struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

struct Rasterised {
  raster::Font font;
  std::string clipped;  // the characters that lost dots above or below the cell
};

Rasterised rasterise(FT_Library library, const std::string& path, int cell_height) {
  Face holder;
  if (FT_New_Face(library, path.c_str(), 0, &holder.face) != 0) {
    throw FaceError(path, "cannot be opened as a font");
  }
  FT_Face face = holder.face;
  // The full block spans the cell: its advance in font units is 9 dots.
  const FT_UInt block = FT_Get_Char_Index(face, 0x2588);
  if (block == 0 || FT_Load_Glyph(face, block, FT_LOAD_NO_SCALE) != 0) {
    throw FaceError(path, "has no full block to measure the cell by");
  }
  const long units_per_cell = face->glyph->advance.x;
  const long units_per_dot = units_per_cell / cell_width;
  if (units_per_dot <= 0 || units_per_cell % cell_width != 0 ||
      face->units_per_EM % units_per_dot != 0) {
    throw FaceError(path, "is not drawn on a grid of 9 dots a cell");
  }
  const long ascent = face->ascender / units_per_dot;
  if ((face->ascender - face->descender) / units_per_dot != cell_height) {
    throw FaceError(path, "has cells of " +
                              std::to_string((face->ascender - face->descender) / units_per_dot) +
                              " scan lines, not " + std::to_string(cell_height));
  }
  const auto pixels_per_em = static_cast<FT_UInt>(face->units_per_EM / units_per_dot);
  if (FT_Set_Pixel_Sizes(face, 0, pixels_per_em) != 0) {
    throw FaceError(path, "cannot be set to " + std::to_string(pixels_per_em) + " dots an em");
  }

  Rasterised result{{cell_height, {}}, {}};
  raster::Font& font = result.font;
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    char where[40];
    std::snprintf(where, sizeof where, "character %s (U+%04X)", hex2(code).c_str(),
                  static_cast<unsigned>(cp));
    if (index == 0) throw FaceError(path, std::string("has no glyph for ") + where);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) !=
            0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      throw FaceError(path, std::string("cannot render ") + where);
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Cell cell{};
    bool ink = false;
    bool clipped = false;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      const unsigned char* line = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
      for (unsigned c = 0; c < bitmap.width; ++c) {
        if ((line[c >> 3] & (0x80 >> (c & 7))) == 0) continue;
        const long row = ascent - face->glyph->bitmap_top + static_cast<long>(r);
        const long col = face->glyph->bitmap_left + static_cast<long>(c);
        if (col < 0 || col >= cell_width) {
          throw FaceError(path, std::string("draws beside the cell for ") + where);
        }
        if (row < 0 || row >= cell_height) {
          clipped = true;
          continue;
        }
        cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = true;
        ink = true;
      }
    }
    if (ink == blank_character(code)) {
      throw FaceError(
          path, std::string(ink ? "draws dots for the blank " : "draws nothing for ") + where);
    }
    for (int row = 0; row < cell_height; ++row) {
      const auto& dots = cell[static_cast<std::size_t>(row)];
      const bool ninth_expected = repeats_eighth_column(code) && dots[7];
      if (dots[8] != ninth_expected) {
        throw FaceError(path, std::string("breaks the ninth-column rule for ") + where);
      }
      std::uint8_t bits = 0;
      for (int col = 0; col < raster::glyph_width; ++col) {
        if (dots[static_cast<std::size_t>(col)]) bits |= static_cast<std::uint8_t>(0x80 >> col);
      }
      font.glyphs[code][static_cast<std::size_t>(row)] = bits;
    }
    if (clipped) result.clipped.append(" ").append(hex2(code));
  }
  return result;
}

void write_font(std::ostream& out, const char* name, const Rasterised& face) {
  const raster::Font& font = face.font;
  if (!face.clipped.empty()) out << "// Cut off at the cell's edge:" << face.clipped << "\n";
  out << "const Font " << name << " = {" << font.cell_height << ", {{\n";
  for (unsigned code = 0; code < 256; ++code) {
    out << "  {";
    for (int row = 0; row < max_height; ++row) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", font.glyphs[code][static_cast<std::size_t>(row)]);
      out << (row ? ", " : "") << byte;
    }
    out << "},  // " << hex2(code) << "\n";
  }
  out << "}}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp VGA.ttf MDA.ttf\n", argv[0]);
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "font_table_generator: FreeType does not start\n");
    return 1;
  }
  int status = 0;
  try {
    const Rasterised vga = rasterise(library, argv[2], 16);
    const Rasterised mda = rasterise(library, argv[3], 14);
    std::ostringstream text;
    text << "// Generated by font_table_generator from " << argv[2] << " and " << argv[3]
         << ".\n// Do not edit: the build makes it anew.\n"
         << "#include \"picture/font.h\"\n\nnamespace raster {\n\n";
    write_font(text, "vga_font", vga);
    write_font(text, "mda_font", mda);
    text << "}  // namespace raster\n";
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text.str();
    file.close();
    if (!file) throw std::runtime_error(std::string(argv[1]) + ": cannot be written");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "font_table_generator: %s\n", error.what());
    std::remove(argv[1]);
    status = 1;
  }
  FT_Done_FreeType(library);
  return status;
}
