/*
 * Adds the displayed text page, the cursor and the beep count to the end of a string, as lines of
 * text or as one JSON object on a single line. append_snapshot() picks the form, and both walk the
 * same page row by row. Only the JSON form carries the attributes and the ended flag. The string
 * is never cleared, so successive snapshots can gather in it.
 */
#include "host/headless/snapshot.h"

#include <charconv>

#include "host/cp437.h"

namespace host {

namespace {

constexpr int rows = pc::video::rows;
constexpr int columns = pc::video::columns;

void append_number(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room; it writes no
  // terminator, hence the append up to result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void append_text(const pc::Machine& machine, std::string& out) {
  const auto cells = machine.displayed_page();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      // A cell is two bytes, character then attribute. With 80 columns, row 1, column 2 is cell
      // 82, its character at byte 164 and its attribute at 165.
      out += cp437_to_utf8(cells[static_cast<std::size_t>((row * columns + col) * 2)]);
    }
    out += '\n';
  }
  const pc::Machine::Cursor cursor = machine.cursor();
  out += "@ cursor ";
  append_number(out, static_cast<std::uint64_t>(cursor.row));
  out += ',';
  append_number(out, static_cast<std::uint64_t>(cursor.col));
  out += cursor.visible ? " visible shape " : " hidden shape ";
  append_number(out, static_cast<std::uint64_t>(cursor.start));
  out += ',';
  append_number(out, static_cast<std::uint64_t>(cursor.end));
  out += " beeps ";
  append_number(out, machine.beep_count());
  out += '\n';
}

void append_json(const pc::Machine& machine, bool ended, std::string& out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const auto cells = machine.displayed_page();
  out += "{\"screen\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    out += '"';
    for (int col = 0; col < columns; ++col) {
      const std::uint8_t ch = cells[static_cast<std::size_t>((row * columns + col) * 2)];
      // Every glyph but these two is a plain character inside a JSON string.
      if (ch == '"' || ch == '\\') out += '\\';
      out += cp437_to_utf8(ch);
    }
    out += '"';
  }
  out += "],\"attr\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    out += '"';
    for (int col = 0; col < columns; ++col) {
      const std::uint8_t attr = cells[static_cast<std::size_t>((row * columns + col) * 2 + 1)];
      // High half first, so 1Fh gives "1F" and a row's string holds two digits for each column.
      out += hex[attr >> 4];
      out += hex[attr & 0xF];
    }
    out += '"';
  }
  const pc::Machine::Cursor cursor = machine.cursor();
  out += "],\"cursor\":{\"row\":";
  append_number(out, static_cast<std::uint64_t>(cursor.row));
  out += ",\"col\":";
  append_number(out, static_cast<std::uint64_t>(cursor.col));
  out += ",\"start\":";
  append_number(out, static_cast<std::uint64_t>(cursor.start));
  out += ",\"end\":";
  append_number(out, static_cast<std::uint64_t>(cursor.end));
  out += cursor.visible ? ",\"visible\":true" : ",\"visible\":false";
  out += "},\"beeps\":";
  append_number(out, machine.beep_count());
  // The line end closes the object's line, so a reader can take one snapshot per line.
  out += ended ? ",\"ended\":true}\n" : ",\"ended\":false}\n";
}

}  // namespace

void append_snapshot(const pc::Machine& machine, SnapshotFormat format, bool ended,
                     std::string& out) {
  if (format == SnapshotFormat::json) {
    append_json(machine, ended, out);
  } else {
    append_text(machine, out);
  }
}

}  // namespace host
