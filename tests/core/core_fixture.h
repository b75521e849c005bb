// A fresh PC bound to the console (it counts the beeps and holds the memory
// that the peek reads) and the register file as the program starts, with
// helpers to set registers and to check that nothing else changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/platform.h"
#include "core/register_file.h"
#include "pc/machine.h"

namespace core_test {

// Everything an operation may touch, copied field by field (the record has
// padding, which a byte comparison would read).
struct CoreState {
  std::uint32_t registers[4];
  int cur_word;
  int base;
  std::string base_text, word_text, func_label;
  core::RadixStrings texts[4];
};

inline CoreState capture_state() {
  const core::RegisterFile& rf = core::register_file;
  CoreState s;
  for (int r = 0; r < 4; ++r) s.registers[r] = static_cast<std::uint32_t>(rf.registers[r]);
  s.cur_word = rf.cur_word;
  s.base = rf.base;
  s.base_text = rf.base_text;
  s.word_text = rf.word_text;
  s.func_label = rf.func_label;
  std::memcpy(s.texts, core::radix_strings, sizeof s.texts);
  return s;
}

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { core::reset_register_file(); }

  static std::uint32_t value(int r) {
    return static_cast<std::uint32_t>(core::register_file.registers[r]);
  }
  static void set_register(int r, std::uint32_t v) {
    core::register_file.registers[r] = static_cast<std::int32_t>(v);
    core::format_register(r);
  }
  static void set_label(const char* label) {
    std::strncpy(core::register_file.func_label, label, sizeof core::register_file.func_label);
  }
  static std::string label() { return core::register_file.func_label; }
  static std::string hex_text(int r) { return core::radix_strings[r].hex_text; }

  // Every register but `changed` (and its texts) as in `before`; -1 for none.
  static void expect_other_registers_kept(const CoreState& before, int changed) {
    const CoreState now = capture_state();
    for (int r = 0; r < 4; ++r) {
      if (r == changed) continue;
      EXPECT_EQ(now.registers[r], before.registers[r]) << "register " << r;
      EXPECT_EQ(std::memcmp(&now.texts[r], &before.texts[r], sizeof now.texts[r]), 0)
          << "texts of register " << r;
    }
    EXPECT_EQ(now.cur_word, before.cur_word);
    EXPECT_EQ(now.base, before.base);
    EXPECT_EQ(now.base_text, before.base_text);
    EXPECT_EQ(now.word_text, before.word_text);
  }
  static void expect_nothing_changed(const CoreState& before) {
    expect_other_registers_kept(before, -1);
    EXPECT_EQ(label(), before.func_label);
  }

  pc::Machine machine;
  console::MachineAttachment attached{machine};
};

}  // namespace core_test
