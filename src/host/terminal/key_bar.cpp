/*
 * Builds the texts around the PC's screen from fixed ASCII wording, with a dash or dot beyond
 * ASCII only where `utf8` allows it, and tests keys against those that leave other programs.
 */
#include "host/terminal/key_bar.h"

#include <array>

#include "host/key_notation/key_names.h"
#include "pc/utf8.h"

namespace host {

namespace {

// The bar's parts, most needed first: how to get help, how to quit, and the
// Esc fallbacks for a terminal or desktop that keeps the function keys.
constexpr std::array<std::string_view, 4> key_bar_parts = {
    "F1 Help", "Shift-F1 Quit", "Esc 1..0 = F1..F10", "Esc s 1 = Shift-F1"};
constexpr std::string_view part_gap = "  ";

bool starts_character(char byte) {
  return !pc::utf8::is_continuation(static_cast<unsigned char>(byte));
}

}  // namespace

std::string key_bar_text(int columns) {
  std::string bar;
  for (std::string_view part : key_bar_parts) {
    const std::size_t length =
        bar.empty() ? part.size() : bar.size() + part_gap.size() + part.size();
    // Stops at the first part that does not fit, so no later one is shown without it: 30 columns
    // give the first two parts, 7 + 2 + 13 = 22 characters.
    if (static_cast<int>(length) > columns) break;
    if (!bar.empty()) bar += part_gap;
    bar += part;
  }
  return bar;
}

std::string_view fit_text(std::string_view text, int columns) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts_character(text[i])) continue;
    if (count == columns) return text.substr(0, i);
    ++count;
  }
  return text;
}

std::string window_title(bool utf8) {
  return std::string("calbrix ") + (utf8 ? "\u2014" : "-") + " F1 help, Shift-F1 quit";
}

std::string context_title(std::string_view context, bool utf8) {
  return std::string("calbrix ") + (utf8 ? "\u2014 " : "- ") + std::string(context);
}

std::string leave_hint(bool utf8) {
  return std::string("Shift-F1 quits ") + (utf8 ? "\u00B7" : "-") + " F1 shows the keys";
}

bool is_leave_attempt(std::uint16_t key_code) {
  for (unsigned char ch : {'\x03', '\x04', 'q', 'Q'}) {
    // Compares whole key codes, so `key_code` must have the form key_for_ascii gives.
    if (key_for_ascii(ch) == key_code) return true;
  }
  return false;
}

}  // namespace host
