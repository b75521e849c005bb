#include "host/snapshot.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "host/json_string.h"
#include "pc/cp437.h"

namespace host {

namespace {

constexpr int rows = pc::video::rows;
constexpr int columns = pc::video::columns;

// Numbers, each after its label, as a snapshot writes them.
struct NumberField {
  std::string_view label;
  std::uint64_t value;
};

void append_fields(std::string& out, std::initializer_list<NumberField> fields) {
  for (const NumberField& field : fields) {
    out += field.label;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, field.value);
    out.append(digits, result.ptr);
  }
}

std::uint64_t count(int value) {
  return static_cast<std::uint64_t>(value);
}

void append_text(const pc::Machine& machine, std::string& out) {
  const auto cells = machine.displayed_page();
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      out += pc::cp437_to_utf8(cells[static_cast<std::size_t>((row * columns + col) * 2)]);
    }
    out += '\n';
  }
  const pc::Machine::Cursor c = machine.cursor();
  append_fields(out, {{"@ cursor ", count(c.row)},
                      {",", count(c.col)},
                      {c.visible ? " visible shape " : " hidden shape ", count(c.start)},
                      {",", count(c.end)},
                      {" beeps ", machine.beep_count()}});
  out += '\n';
}

void append_registers(const ProgramRegisters& registers, std::string& out) {
  append_fields(out, {{",\"registers\":[", registers.registers[0]},
                      {",", registers.registers[1]},
                      {",", registers.registers[2]}});
  out += "],\"base\":";
  append_json_string(registers.base, TextEncoding::cp437, out);
  out += ",\"word\":";
  append_json_string(registers.word, TextEncoding::cp437, out);
  out += ",\"func\":";
  append_json_string(registers.func, TextEncoding::cp437, out);
}

void append_json(const pc::Machine& machine, bool ended, const ProgramRegisters* registers,
                 std::string& out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const auto cells = machine.displayed_page();
  out += "{\"screen\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    char line[columns];
    for (int col = 0; col < columns; ++col) {
      line[col] = static_cast<char>(cells[static_cast<std::size_t>((row * columns + col) * 2)]);
    }
    append_json_string({line, sizeof line}, TextEncoding::cp437, out);
  }
  out += "],\"attr\":[";
  for (int row = 0; row < rows; ++row) {
    if (row > 0) out += ',';
    out += '"';
    for (int col = 0; col < columns; ++col) {
      const std::uint8_t attr = cells[static_cast<std::size_t>((row * columns + col) * 2 + 1)];
      out += hex[attr >> 4];
      out += hex[attr & 0xF];
    }
    out += '"';
  }
  const pc::Machine::Cursor c = machine.cursor();
  append_fields(out, {{"],\"cursor\":{\"row\":", count(c.row)},
                      {",\"col\":", count(c.col)},
                      {",\"start\":", count(c.start)},
                      {",\"end\":", count(c.end)}});
  out += c.visible ? ",\"visible\":true}" : ",\"visible\":false}";
  append_fields(out, {{",\"beeps\":", machine.beep_count()}});
  if (registers) append_registers(*registers, out);
  out += ended ? ",\"ended\":true}\n" : ",\"ended\":false}\n";
}

}  // namespace

void append_snapshot(const pc::Machine& machine, SnapshotFormat format, bool ended,
                     const ProgramRegisters* registers, std::string& out) {
  if (format == SnapshotFormat::json) {
    append_json(machine, ended, registers, out);
  } else {
    append_text(machine, out);
  }
}

}  // namespace host
