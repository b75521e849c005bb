/*
 * Builds the key help as one string: a chart of ten rows made from the caller's names, then fixed
 * text about typing numbers, fallbacks for function keys and timing. Each row asks the caller once
 * per column, so the chart follows the names it is given, while the prose does not and must be
 * kept in step by hand.
 */
#include "host/terminal/keys_help.h"

#include <string_view>

#include "host/key_notation/key_names.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

// A column of the chart: the key with one modifier, and how wide its key
// name and what it does are set.
struct ChartColumn {
  pc::key::Code (*key)(int number);
  std::size_t key_width, name_width;
};

// After two spaces of indent the columns take 12, 13 and 13 places, so Ctrl starts at offset 40.
// It comes last and needs no width for its names.
constexpr ChartColumn chart_columns[] = {
    {pc::key::f, 4, 8},
    {pc::key::shift_f, 6, 7},
    {pc::key::alt_f, 6, 7},
    {pc::key::ctrl_f, 6, 0},
};

// The chart's names are short; these say more of what they stand for.
struct Gloss {
  pc::key::Code key;
  std::string_view text;
};

constexpr Gloss glosses[] = {
    {pc::key::ctrl_f(1), " (a key's code)"},
    {pc::key::ctrl_f(2), " (segment:offset)"},
};

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // Text wider than its column is kept whole and pushes the rest of the row right.
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void append_chart(std::string& out, KeyChartName chart_name) {
  for (int number = 1; number <= 10; ++number) {
    std::string line = "  ";
    for (const ChartColumn& column : chart_columns) {
      const pc::key::Code key = column.key(number);
      const char* name = chart_name(key);
      if (!name) {
        // A key without a name still takes its full width, or the later columns would move left.
        line.append(column.key_width + column.name_width, ' ');
        continue;
      }
      append_padded(line, key_name(key), column.key_width);
      append_padded(line, name, column.name_width);
      for (const Gloss& gloss : glosses) {
        if (gloss.key == key) line += gloss.text;
      }
    }
    // With no name in the row, find_last_not_of gives npos, npos + 1 is 0, and the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
}

}  // namespace

std::string terminal_keys_help(KeyChartName chart_name) {
  std::string out = "Keys:\n";
  append_chart(out, chart_name);
  out +=
      "  Enter switches between words 1 and 2. A digit of the base, - in base 10\n"
      "  or % (binary) starts a number; Backspace takes a digit back, Enter ends it.\n"
      "  (S- is Shift, C- Ctrl, A- Alt.)\n"
      "Where the desktop or the terminal keeps a function key for itself, type\n"
      "Esc and then a digit: 1-9 for F1-F9, 0 for F10. Esc, then s, c or a, then\n"
      "a digit gives that key with Shift, Ctrl or Alt: Esc s 1 is S-F1";
  if (const char* quit = chart_name(pc::key::shift_f(1))) {
    out += " (";
    out += quit;
    out += ')';
  }
  out +=
      ".\n"
      "Each key within 1.5 seconds of the one before (--esc-delay or ESCDELAY\n"
      "change the time).\n"
      "Which register each key reads and writes: man calbrix, section REGISTERS.\n"
      "F12, or Esc and then p, writes a screenshot of the PC's screen as a PNG\n"
      "(see --shot-dir); where F12 sends Shift-F2's bytes (urxvt, the Linux\n"
      "console), only Esc p does. F11, or Esc and then y typed after it, copies\n"
      "the registers in hexadecimal to the clipboard, where the terminal takes\n"
      "OSC 52.\n";
  return out;
}

}  // namespace host
