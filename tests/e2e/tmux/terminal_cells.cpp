/*
 * Brings a terminal capture and a JSON snapshot into the same form, a grid of styled cells, and
 * reports where the two differ. On one side parse_capture follows the escape sequences with a
 * running pen; on the other parse_snapshots reads one snapshot a line and expected_grid turns its
 * characters and attribute bytes into cells for a colour depth. compare_grids then walks both
 * grids, and an empty result means that they look the same. A snapshot that lacks a member or has
 * the wrong number of rows throws instead of being compared.
 */
#include "terminal_cells.h"

#include <sstream>
#include <stdexcept>

#include "json_reader.h"
#include "snapshot_text.h"

namespace e2e {

namespace {

constexpr char escape = '\x1B';

std::vector<std::string> split_code_points(const std::string& text) {
  std::vector<std::string> points;
  for (char c : text) {
    // A byte of the form 10xxxxxx continues the current code point and any other starts a new one:
    // C3 A9 gives one entry, 41 42 two. A continuation byte at the very start also opens an entry,
    // since back() needs one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || points.empty()) points.emplace_back();
    points.back() += c;
  }
  return points;
}

// The SGR parameters of tmux's capture: colours as 30-37, 90-97, 38;5;N and
// their backgrounds, and the video attributes.
void apply_sgr(const std::vector<int>& params, TerminalCell& pen) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      pen = TerminalCell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 4) {
      pen.underline = true;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 24) {
      pen.underline = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.fg = p - 30;
    } else if (p >= 40 && p <= 47) {
      pen.bg = p - 40;
    } else if (p >= 90 && p <= 97) {
      // Bright colours follow the eight normal ones, so 94 becomes 12.
      pen.fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      pen.bg = p - 100 + 8;
    } else if (p == 39) {
      pen.fg = -1;
    } else if (p == 49) {
      pen.bg = -1;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? pen.fg : pen.bg) = params[i + 2];
      // Skips the 5 and the colour number, which would otherwise be taken as attributes: 38;5;1
      // would also turn on blink and bold.
      i += 2;
    }
  }
}

std::string describe(const TerminalCell& c) {
  std::ostringstream out;
  out << '"' << c.glyph << "\" fg " << c.fg << " bg " << c.bg << (c.bold ? " bold" : "")
      << (c.blink ? " blink" : "") << (c.underline ? " underline" : "")
      << (c.reverse ? " reverse" : "");
  return out.str();
}

// What a person sees: a blank shows its background only (terminals erase
// with the background colour alone), unless underlined or reversed.
bool looks_the_same(const TerminalCell& want, const TerminalCell& got, bool blank_colors) {
  // Foreground, bold and blink are left out, as they don't show on a blank.
  const auto plain_blank = [](const TerminalCell& c) {
    return c.glyph == " " && !c.underline && !c.reverse;
  };
  if (!plain_blank(want)) return want == got;
  return plain_blank(got) && (!blank_colors || got.bg == want.bg);
}

const JsonValue& member(const JsonValue& object, const char* key) {
  const JsonValue* value = object.find(key);
  if (!value) throw std::runtime_error(std::string("snapshot without ") + key);
  return *value;
}

std::vector<std::string> strings_of(const JsonValue& array) {
  std::vector<std::string> out;
  for (const JsonValue& v : array.array) out.push_back(v.string);
  // expected_grid indexes the rows unchecked and relies on this count.
  if (out.size() != screen_rows) throw std::runtime_error("snapshot of the wrong size");
  return out;
}

}  // namespace

TerminalGrid parse_capture(const std::string& capture) {
  TerminalGrid grid;
  TerminalCell pen;  // tmux carries the attributes on from line to line
  for (const std::string& line : split_lines(capture)) {
    std::vector<TerminalCell>& row = grid.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == escape && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        // A sequence with no closing m ends the line here; the cells read so far are kept.
        if (end == std::string::npos) break;
        std::vector<int> params;
        std::istringstream in(line.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(in, p, ';');) params.push_back(std::atoi(p.c_str()));
        // ESC [ m has no parameters and means a reset, the same as 0.
        if (params.empty()) params.push_back(0);
        apply_sgr(params, pen);
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      // Takes in the continuation bytes, so that a character of several bytes fills one cell and
      // the columns stay aligned.
      while (i + length < line.size() &&
             (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      TerminalCell cell = pen;
      cell.glyph = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
  }
  return grid;
}

std::vector<Snapshot> parse_snapshots(const std::string& json_lines) {
  std::vector<Snapshot> snapshots;
  for (const std::string& line : split_lines(json_lines)) {
    std::string error;
    const auto value = parse_json(line, &error);
    if (!value) throw std::runtime_error("not a JSON snapshot (" + error + "): " + line);
    Snapshot s;
    s.screen = strings_of(member(*value, "screen"));
    s.attr = strings_of(member(*value, "attr"));
    const JsonValue& cursor = member(*value, "cursor");
    s.row = std::stoi(member(cursor, "row").number);
    s.col = std::stoi(member(cursor, "col").number);
    s.visible = member(cursor, "visible").boolean;
    s.ended = member(*value, "ended").boolean;
    snapshots.push_back(s);
  }
  return snapshots;
}

TerminalGrid expected_grid(const Snapshot& snapshot, host::ColorDepth depth, bool mono,
                           bool own_background) {
  TerminalGrid grid;
  for (int r = 0; r < screen_rows; ++r) {
    const std::vector<std::string> glyphs = split_code_points(snapshot.screen[r]);
    std::vector<TerminalCell>& row = grid.emplace_back();
    for (int c = 0; c < screen_columns; ++c) {
      // Each cell has two hex digits in the attribute row: column 3 reads the digits at 6 and 7,
      // and "1F" gives 31.
      const auto attr = static_cast<std::uint8_t>(
          std::stoi(snapshot.attr[r].substr(static_cast<std::size_t>(c) * 2, 2), nullptr, 16));
      const pc::CellStyle style =
          mono ? pc::mono_cell_style(attr) : host::color_cell_style(attr, depth);
      TerminalCell cell;
      // An invisible cell is expected as a blank, whatever character the snapshot holds. A row
      // with too few characters makes at() throw.
      cell.glyph = style.invisible ? " " : glyphs.at(static_cast<std::size_t>(c));
      cell.fg = style.fg < 0 ? -1 : host::terminal_color(style.fg, depth);
      // -1 is the terminal's own background. With own_background, colour 0 is left to the terminal
      // too, except in reversed cells, which keep it as an explicit colour.
      cell.bg = style.bg < 0 || (own_background && style.bg == 0 && !style.reverse)
                    ? -1
                    : host::terminal_color(style.bg, depth);
      cell.bold = style.bold;
      cell.blink = style.blink;
      cell.underline = style.underline;
      cell.reverse = style.reverse;
      row.push_back(cell);
    }
  }
  return grid;
}

std::string compare_grids(const TerminalGrid& expected, const TerminalGrid& shown, int rows,
                          bool blank_colors) {
  std::ostringstream out;
  int differences = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < screen_columns; ++c) {
      const TerminalCell& want =
          expected.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c));
      // Stands in for cells beyond the end of a captured row, or rows beyond the capture, so that
      // a short capture compares as blanks and is not read out of bounds.
      const TerminalCell none{" "};
      const TerminalCell& got = static_cast<std::size_t>(r) < shown.size() &&
                                        static_cast<std::size_t>(c) < shown[r].size()
                                    ? shown[r][c]
                                    : none;
      if (looks_the_same(want, got, blank_colors)) continue;
      // Only the first five differences are described, but counting goes on: with 8, five lines
      // are followed by "... 8 cells differ", which is the total and not the remainder.
      if (++differences <= 5) {
        out << "row " << r << " col " << c << ": expected " << describe(want) << ", shown "
            << describe(got) << "\n";
      }
    }
  }
  if (differences > 5) out << "... " << differences << " cells differ\n";
  return out.str();
}

}  // namespace e2e
