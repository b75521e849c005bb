// A fresh Machine with a scripted keyboard and the calculator window's panel
// set up as start-up leaves it before its first draw: registers formatted,
// window slot 0, panel origin at the window's corner, the text window inside
// the frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/direct_screen.h"
#include "console/platform.h"
#include "console/runtime.h"
#include "core/register_file.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "support/scripted_host.h"
#include "ui/calculator.h"
#include "ui/panel_layout.h"
#include "ui/window.h"

namespace ui_test {

// Key codes as the BIOS gives them, from the one table of PC key codes.
namespace keys {
namespace key = pc::key;
inline constexpr std::uint16_t enter = key::enter;
inline constexpr std::uint16_t backspace = key::backspace;
inline constexpr std::uint16_t escape = key::escape;
inline constexpr std::uint16_t key_a = key::of_char('a');
inline constexpr std::uint16_t f3 = key::f(3);
inline constexpr std::uint16_t f5 = key::f(5);
inline constexpr std::uint16_t shift_f1 = key::shift_f(1);
inline constexpr std::uint16_t shift_f9 = key::shift_f(9);
inline constexpr std::uint16_t ctrl_f1 = key::ctrl_f(1);
inline constexpr std::uint16_t ctrl_f2 = key::ctrl_f(2);
inline constexpr std::uint16_t alt_f1 = key::alt_f(1);
}  // namespace keys

// Where the window sits on the screen: panel cell (r, c) is screen (r, 34 + c).
inline constexpr int window_col = ui::layout::window_col;

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::reset_program_state();
    console::fail_next_allocations(0);
    // Slot 0 holds the calculator window (nothing saved), for the help page's clears.
    ui::win_depth = 0;
    ui::window_stack.slots[0] = {nullptr,
                                 ui::layout::window_row,
                                 window_col,
                                 ui::layout::window_height,
                                 ui::layout::window_width,
                                 0,
                                 0};
    for (int r = 1; r <= 3; ++r) core::format_register(r);
    console::set_text_window(2, 36, 12, 78);
    console::origin_row = 0;
    console::origin_col = window_col;
    console::video_segment = console::get_video_segment();
    console::group_size = ui::layout::no_groups;
  }

  // Loads registers 1-3 (formatted) and the current word.
  void set_registers(std::uint32_t r1, std::uint32_t r2, std::uint32_t r3, int cur_word = 1) {
    const std::uint32_t values[] = {r1, r2, r3};
    for (int r = 1; r <= 3; ++r) {
      core::register_file.registers[r] = static_cast<std::int32_t>(values[r - 1]);
      core::format_register(r);
    }
    if (cur_word != core::register_file.cur_word) core::toggle_word();
    std::copy_n("    ", 5, core::register_file.func_label);
  }

  std::uint32_t reg(int r) const {
    return static_cast<std::uint32_t>(core::register_file.registers[r]);
  }

  // Characters and attributes at panel coordinates.
  std::uint8_t panel_char(int row, int col) const {
    return test_support::screen_char(machine, row, window_col + col);
  }
  std::uint8_t panel_attr(int row, int col) const {
    return test_support::screen_attr(machine, row, window_col + col);
  }
  std::string panel_text(int row, int col, int length) const {
    return test_support::screen_text(machine, row, window_col + col, length);
  }

  test_support::ScriptedHost host;
  pc::Machine machine{pc::Adapter::color, &host};
  console::MachineAttachment attached{machine};
};

}  // namespace ui_test
