// The whole program in headless mode, typed a random stream of keystrokes:
// every key of the key table but the quit key, entry characters, keys
// without a meaning, any key code, and type-ahead groups. At every keyboard
// wait outside the help pages the panel must show the registers' texts, and
// those must be the registers' values in the five bases. At the end the
// screen must be the title's picture again, inside the window's rectangle
// and outside it, with the cursor at row 18, nothing pending and nothing
// left on the heap. One Machine serves every input, reset before each.
//
// Input: the first byte picks the adapter (bit 0) and the snapshot format
// (bit 1); then each byte is a key from the table, or 0xFF and two bytes of
// a key code, 0xFE to open or close a group, 0xFD for the quit key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/runtime.h"
#include "core/register_file.h"
#include "fuzz_check.h"
#include "host/headless/headless_host.h"
#include "host/key_notation/key_names.h"
#include "pc/machine.h"
#include "ui/calculator.h"

namespace {

constexpr std::uint8_t raw_key = 0xFF, group_mark = 0xFE, quit_mark = 0xFD;
constexpr std::uint16_t quit_key = 0x5400;  // Shift-F1

std::vector<std::uint16_t> key_table() {
  std::vector<std::uint16_t> keys;
  for (const char* prefix : {"", "S-", "C-", "A-"}) {
    for (int n = 1; n <= 10; ++n) {
      const std::string name = prefix + std::string("F") + std::to_string(n);
      if (name != "S-F1") keys.push_back(*host::parse_key_name(name));
    }
  }
  for (const char* name : {"Enter", "Backspace", "Esc", "Tab", "Space", "key:0000"}) {
    keys.push_back(*host::parse_key_name(name));
  }
  for (const char ch : std::string_view("0123456789abcdefABCDEFxz-%+")) {
    keys.push_back(*host::key_for_ascii(static_cast<unsigned char>(ch)));
  }
  return keys;
}

// The five texts of a register value, worked out here on their own.
struct Texts {
  std::string dec, udec, bin, oct, hex;
};

Texts texts_of(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  char buffer[40];
  Texts t;
  const std::uint32_t magnitude = value < 0 ? 0u - v : v;
  std::snprintf(buffer, sizeof buffer, "%c%010u", value < 0 ? '-' : '+', magnitude);
  t.dec = buffer;
  std::snprintf(buffer, sizeof buffer, "%010u", v);
  t.udec = buffer;
  std::snprintf(buffer, sizeof buffer, "%011o", v);
  t.oct = buffer;
  std::snprintf(buffer, sizeof buffer, "%08X", v);
  t.hex = buffer;
  for (int bit = 31; bit >= 0; --bit) t.bin += (v >> bit) & 1 ? '1' : '0';
  return t;
}

// Where the panel sits: panel cell (row, col) is screen (row, 34 + col).
constexpr int panel_col = 34;
constexpr int binary_row = 1, decimal_row = 5, status_row = 9;

std::string screen_text(const pc::Machine& m, int row, int col, std::size_t length) {
  const auto page = m.displayed_page();
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    s += static_cast<char>(page[static_cast<std::size_t>(row * 160 + (panel_col + col + i) * 2)]);
  }
  return s;
}

class CheckingHost final : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;

  bool wait_for_input(pc::Machine& machine) override {
    check_panel(machine);
    return HeadlessHost::wait_for_input(machine);
  }

  // The title ends with its beep: its picture is complete then.
  void speaker_started(pc::Machine& machine, double) override {
    if (title_.empty())
      title_.assign(machine.displayed_page().begin(), machine.displayed_page().end());
  }

  const std::vector<std::uint8_t>& title() const { return title_; }

 private:
  void check_panel(const pc::Machine& machine) const {
    // The help pages cover the panel, status line and all.
    if (screen_text(machine, status_row, 1, 6) != " BASE:") return;
    const core::RegisterFile& file = core::register_file;
    for (int r = 1; r <= 3; ++r) {
      const Texts expected = texts_of(file.registers[r]);
      const core::RadixStrings& texts = core::radix_strings[r];
      FUZZ_CHECK(texts.dec_text == expected.dec && texts.udec_text == expected.udec);
      FUZZ_CHECK(texts.bin_text == expected.bin && texts.oct_text == expected.oct);
      FUZZ_CHECK(texts.hex_text == expected.hex);
      const int binary = binary_row + r - 1, decimal = decimal_row + r - 1;
      FUZZ_CHECK(screen_text(machine, binary, 1, 32) == expected.bin);
      FUZZ_CHECK(screen_text(machine, binary, 36, 8) == expected.hex);
      FUZZ_CHECK(screen_text(machine, decimal, 1, 11) == expected.dec);
      FUZZ_CHECK(screen_text(machine, decimal, 17, 10) == expected.udec);
      FUZZ_CHECK(screen_text(machine, decimal, 33, 11) == expected.oct);
    }
    const char* base = file.base == 16 ? "16" : file.base == 10 ? "10" : "08";
    FUZZ_CHECK(std::string_view(file.base_text) == base);
    FUZZ_CHECK(screen_text(machine, status_row, 7, 2) == base);
    FUZZ_CHECK(file.cur_word == 1 || file.cur_word == 2);
    FUZZ_CHECK(screen_text(machine, status_row, 18, 1) == std::to_string(file.cur_word));
  }

  std::vector<std::uint8_t> title_;
};

host::KeyScript script_of(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint16_t> table = key_table();
  host::KeyScript script;
  bool in_group = false;
  auto add = [&](std::uint16_t key) { script.add_key(key, 1); };
  auto close_group = [&] {
    script.end_group();
    in_group = false;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == raw_key) {
      if (i + 2 >= size) break;
      add(static_cast<std::uint16_t>(data[i + 1] << 8 | data[i + 2]));
      i += 2;
    } else if (b == group_mark) {
      if (in_group) {
        close_group();
      } else {
        in_group = true;
        script.begin_group(1);
      }
    } else if (b == quit_mark) {
      add(quit_key);
    } else {
      add(table[b % table.size()]);
    }
  }
  if (in_group) close_group();
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static std::FILE* const nowhere = std::fopen("/dev/null", "w");
  const auto adapter = data[0] & 1 ? pc::Adapter::mono : pc::Adapter::color;
  const auto format = data[0] & 2 ? host::SnapshotFormat::json : host::SnapshotFormat::text;
  const host::KeyScript script = script_of(data + 1, size - 1);

  CheckingHost host(script, format, nowhere);
  // One Machine for every input, reset for each: building one anew maps its
  // megabyte afresh, which under ASan costs more than the run.
  static pc::Machine machine;
  machine.reset(adapter);
  machine.set_host(&host);
  machine.run_program([] { return ui::start_program(machine); });
  host.write_final_snapshot(machine);

  FUZZ_CHECK(machine.exited());
  FUZZ_CHECK(!host.title().empty());
  const auto page = machine.displayed_page();
  FUZZ_CHECK(std::vector<std::uint8_t>(page.begin(), page.end()) == host.title());
  const pc::Machine::Cursor cursor = machine.cursor();
  FUZZ_CHECK(cursor.row == 18 && cursor.col == 0);
  FUZZ_CHECK(machine.pending_keys() == 0);
  ui::reset_program_state();
  FUZZ_CHECK(console::live_allocations() == 0);
  machine.set_host(nullptr);
  return 0;
}
