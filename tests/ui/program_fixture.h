// The whole program on a fresh Machine with a scripted keyboard, and the
// screen read back as pictures: characters as UTF-8 (with the code page 437
// glyphs the calculator draws) and attributes as one hexadecimal digit a cell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "panel_fixture.h"
#include "pc/machine.h"
#include "support/scripted_host.h"
#include "ui/calculator.h"
#include "ui/title.h"

namespace ui_test {

using Picture = std::vector<std::string>;

// The glyph of a code page 437 byte, for the characters the program shows;
// anything else as \xNN so that a difference is readable.
inline std::string glyph(std::uint8_t ch) {
  switch (ch) {
    case 0xC9:
      return "╔";
    case 0xCD:
      return "═";
    case 0xBB:
      return "╗";
    case 0xBA:
      return "║";
    case 0xC8:
      return "╚";
    case 0xBC:
      return "╝";
    case 0xFE:
      return "■";
    default:
      break;
  }
  if (ch >= 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[ch >> 4] + digits[ch & 0xF];
}

inline Picture char_picture(const pc::Machine& m, int row, int col, int height, int width) {
  Picture rows;
  for (int r = row; r < row + height; ++r) {
    std::string line;
    for (int c = col; c < col + width; ++c) line += glyph(test_support::screen_char(m, r, c));
    rows.push_back(line);
  }
  return rows;
}

// Attributes up to 0Fh as one hexadecimal digit; a brighter background as '+'.
inline Picture attr_picture(const pc::Machine& m, int row, int col, int height, int width) {
  static const char digits[] = "0123456789ABCDEF";
  Picture rows;
  for (int r = row; r < row + height; ++r) {
    std::string line;
    for (int c = col; c < col + width; ++c) {
      const std::uint8_t a = test_support::screen_attr(m, r, c);
      line += a < 0x10 ? digits[a] : '+';
    }
    rows.push_back(line);
  }
  return rows;
}

// The 4000 bytes of the displayed page.
inline std::vector<std::uint8_t> whole_screen(const pc::Machine& m) {
  const auto page = m.displayed_page();
  return {page.begin(), page.end()};
}

// The calculator window's rectangle (window_col comes with the panel tests).
inline constexpr int window_row = ui::layout::window_row, window_height = ui::layout::window_height,
                     window_width = ui::layout::window_width;

inline Picture window_chars(const pc::Machine& m) {
  return char_picture(m, window_row, window_col, window_height, window_width);
}
inline Picture window_attrs(const pc::Machine& m) {
  return attr_picture(m, window_row, window_col, window_height, window_width);
}

// More key codes, beside those of the panel tests.
namespace keys {
inline constexpr std::uint16_t f1 = key::f(1);
inline constexpr std::uint16_t key_x = key::of_char('x');
inline constexpr std::uint16_t digit_1 = key::of_char('1');
inline constexpr std::uint16_t digit_5 = key::of_char('5');
}  // namespace keys

// The scripted keyboard, with hooks on the title's beep (the moment between
// the title and the window) and after every BIOS video call.
class ProgramHost : public test_support::ScriptedHost {
 public:
  std::function<void(pc::Machine&)> on_beep;
  std::function<void(pc::Machine&)> on_video_call;

  void time_passed(pc::Machine& machine, std::uint64_t) override {
    if (on_video_call) on_video_call(machine);
  }

  void speaker_started(pc::Machine& machine, double frequency_hz) override {
    ScriptedHost::speaker_started(machine, frequency_hz);
    if (on_beep) on_beep(machine);
  }
};

// A fresh Machine of the adapter that adapter() names, attached (for tests
// that call the program's parts) and with the program's globals reset; reset
// again at the end, which gives back the heap blocks the program held.
// run_program starts the whole program as the front ends do.
class ProgramFixture : public ::testing::Test {
 protected:
  virtual pc::Adapter adapter() const { return pc::Adapter::color; }

  void SetUp() override {
    machine = std::make_unique<pc::Machine>(adapter(), &host);
    attached.emplace(*machine);
    ui::reset_program_state();
    console::fail_next_allocations(0);
  }
  void TearDown() override { ui::reset_program_state(); }

  int run_program() {
    return machine->run_program([this] { return ui::start_program(*machine); });
  }

  // The screen that the title alone leaves on a fresh Machine of the same
  // adapter: what the calculator must give back when it quits.
  std::vector<std::uint8_t> title_screen() {
    pc::Machine reference(adapter());
    const auto on_reference = console::attach_machine(reference);
    ui::reset_program_state();
    ui::play_title("C A L B R I X", "ODAN  MERTVAL");
    std::vector<std::uint8_t> screen = whole_screen(reference);
    ui::reset_program_state();
    return screen;
  }

  ProgramHost host;
  std::unique_ptr<pc::Machine> machine;
  std::optional<console::MachineAttachment> attached;
};

}  // namespace ui_test
