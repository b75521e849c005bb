// A fresh PC bound to the console for every test, with a scripted host at
// its keyboard, and readers of video memory by segment and cell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console/direct_screen.h"
#include "console/platform.h"
#include "console/runtime.h"
#include "pc/machine.h"
#include "support/scripted_host.h"

namespace console_test {

inline constexpr std::uint16_t color_page0 = 0xB800;
inline constexpr std::uint16_t color_page1 = 0xB900;
inline constexpr std::uint16_t mono_page = 0xB000;

class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(pc::Adapter adapter = pc::Adapter::color) : machine(adapter, &host) {
    console::reset_direct_screen();
    console::reset_runtime();
    console::fail_next_allocations(0);
  }

  std::uint16_t cell(std::uint16_t segment, int row, int col) const {
    return machine.read_word(segment, static_cast<std::uint16_t>(row * 160 + col * 2));
  }
  void set_cell(std::uint16_t segment, int row, int col, std::uint16_t value) {
    machine.write_word(segment, static_cast<std::uint16_t>(row * 160 + col * 2), value);
  }
  void set_equipment_video_bits(std::uint16_t bits) {
    const std::uint16_t word = machine.read_word(pc::bda::segment, pc::bda::equipment);
    machine.write_word(pc::bda::segment, pc::bda::equipment,
                       static_cast<std::uint16_t>((word & ~pc::equipment::video_mask) | bits));
  }
  // Cursor of page 0 as the BIOS keeps it.
  int cursor_row() const { return machine.read_word(pc::bda::segment, pc::bda::cursor_pos) >> 8; }
  int cursor_col() const { return machine.read_word(pc::bda::segment, pc::bda::cursor_pos) & 0xFF; }

  test_support::ScriptedHost host;
  pc::Machine machine;
  console::MachineAttachment attached{machine};
};

class MonoConsoleTest : public ConsoleTest {
 protected:
  MonoConsoleTest() : ConsoleTest(pc::Adapter::mono) {}
};

}  // namespace console_test
