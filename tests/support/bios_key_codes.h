// The PC/AT BIOS's key codes written out key by key, apart from the table of
// PC key codes that the program and the front ends read: the values that
// the tests of the table and of each front end expect.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"

namespace test_support {

// What interrupt 16h function 00h returns for a key alone, with Shift, with
// Ctrl and with Alt: "----" where the BIOS ignores the combination, "(XXXX)"
// where only the enhanced keyboard's functions 10h/11h report it as XXXX and
// function 00h discards it.
struct BiosRow {
  const char* label;
  const char* codes;
};

inline void PrintTo(const BiosRow& row, std::ostream* os) {
  *os << row.label << ": " << row.codes;
}

inline constexpr BiosRow bios_rows[] = {
    {"Esc", "011B 011B 011B (0100)"},
    {"1", "0231 0221 ---- 7800"},
    {"2", "0332 0340 0300 7900"},
    {"3", "0433 0423 ---- 7A00"},
    {"4", "0534 0524 ---- 7B00"},
    {"5", "0635 0625 ---- 7C00"},
    {"6", "0736 075E 071E 7D00"},
    {"7", "0837 0826 ---- 7E00"},
    {"8", "0938 092A ---- 7F00"},
    {"9", "0A39 0A28 ---- 8000"},
    {"0", "0B30 0B29 ---- 8100"},
    {"-", "0C2D 0C5F 0C1F 8200"},
    {"=", "0D3D 0D2B ---- 8300"},
    {"Backspace", "0E08 0E08 0E7F (0E00)"},
    {"Tab", "0F09 0F00 (9400) (A500)"},
    {"Q", "1071 1051 1011 1000"},
    {"W", "1177 1157 1117 1100"},
    {"E", "1265 1245 1205 1200"},
    {"R", "1372 1352 1312 1300"},
    {"T", "1474 1454 1414 1400"},
    {"Y", "1579 1559 1519 1500"},
    {"U", "1675 1655 1615 1600"},
    {"I", "1769 1749 1709 1700"},
    {"O", "186F 184F 180F 1800"},
    {"P", "1970 1950 1910 1900"},
    {"[", "1A5B 1A7B 1A1B (1A00)"},
    {"]", "1B5D 1B7D 1B1D (1B00)"},
    {"Enter", "1C0D 1C0D 1C0A (1C00)"},
    {"A", "1E61 1E41 1E01 1E00"},
    {"S", "1F73 1F53 1F13 1F00"},
    {"D", "2064 2044 2004 2000"},
    {"F", "2166 2146 2106 2100"},
    {"G", "2267 2247 2207 2200"},
    {"H", "2368 2348 2308 2300"},
    {"J", "246A 244A 240A 2400"},
    {"K", "256B 254B 250B 2500"},
    {"L", "266C 264C 260C 2600"},
    {";", "273B 273A ---- (2700)"},
    {"'", "2827 2822 ---- (2800)"},
    {"`", "2960 297E ---- (2900)"},
    {"\\", "2B5C 2B7C 2B1C (2B00)"},
    {"Z", "2C7A 2C5A 2C1A 2C00"},
    {"X", "2D78 2D58 2D18 2D00"},
    {"C", "2E63 2E43 2E03 2E00"},
    {"V", "2F76 2F56 2F16 2F00"},
    {"B", "3062 3042 3002 3000"},
    {"N", "316E 314E 310E 3100"},
    {"M", "326D 324D 320D 3200"},
    {",", "332C 333C ---- (3300)"},
    {".", "342E 343E ---- (3400)"},
    {"/", "352F 353F ---- (3500)"},
    {"Space", "3920 3920 3920 3920"},
    {"F1", "3B00 5400 5E00 6800"},
    {"F2", "3C00 5500 5F00 6900"},
    {"F3", "3D00 5600 6000 6A00"},
    {"F4", "3E00 5700 6100 6B00"},
    {"F5", "3F00 5800 6200 6C00"},
    {"F6", "4000 5900 6300 6D00"},
    {"F7", "4100 5A00 6400 6E00"},
    {"F8", "4200 5B00 6500 6F00"},
    {"F9", "4300 5C00 6600 7000"},
    {"F10", "4400 5D00 6700 7100"},
    {"F11", "(8500) (8700) (8900) (8B00)"},
    {"F12", "(8600) (8800) (8A00) (8C00)"},
    {"PrtSc", "---- ---- 7200 ----"},
    {"Keypad 7", "4700 4737 7700 ----"},
    {"Keypad 8", "4800 4838 (8D00) ----"},
    {"Keypad 9", "4900 4939 8400 ----"},
    {"Keypad -", "4A2D 4A2D (8E00) (4A00)"},
    {"Keypad 4", "4B00 4B34 7300 ----"},
    {"Keypad 5", "(4C00) 4C35 (8F00) ----"},
    {"Keypad 6", "4D00 4D36 7400 ----"},
    {"Keypad +", "4E2B 4E2B (9000) (4E00)"},
    {"Keypad 1", "4F00 4F31 7500 ----"},
    {"Keypad 2", "5000 5032 (9100) ----"},
    {"Keypad 3", "5100 5133 7600 ----"},
    {"Keypad 0", "5200 5230 (9200) ----"},
    {"Keypad .", "5300 532E (9300) ----"},
    {"Keypad *", "372A 372A (9600) (3700)"},
    {"Keypad /", "352F 352F (9500) (A400)"},
    {"Keypad Enter", "1C0D 1C0D 1C0A (A600)"},
    {"Home", "4700 4700 7700 (9700)"},
    {"Up", "4800 4800 (8D00) (9800)"},
    {"PgUp", "4900 4900 8400 (9900)"},
    {"Left", "4B00 4B00 7300 (9B00)"},
    {"Right", "4D00 4D00 7400 (9D00)"},
    {"End", "4F00 4F00 7500 (9F00)"},
    {"Down", "5000 5000 (9100) (A000)"},
    {"PgDn", "5100 5100 7600 (A100)"},
    {"Ins", "5200 5200 (9200) (A200)"},
    {"Del", "5300 5300 (9300) (A300)"},
};

// The code that the program reads for the row's key with this modifier, or
// nothing where the BIOS ignores the combination or function 00h discards it.
inline std::optional<pc::key::Code> program_reads(const BiosRow& row, pc::key::Modifier m) {
  std::string_view codes = row.codes;
  for (pc::key::Modifier before : pc::key::modifiers) {
    const std::size_t end = codes.find(' ');
    const std::string entry(codes.substr(0, end));
    if (before == m) {
      if (entry.size() != 4 || entry == "----") return std::nullopt;
      return static_cast<pc::key::Code>(std::strtoul(entry.c_str(), nullptr, 16));
    }
    codes.remove_prefix(end + 1);
  }
  return std::nullopt;
}

inline const char* modifier_name(pc::key::Modifier m) {
  constexpr const char* names[] = {"alone", "with Shift", "with Ctrl", "with Alt"};
  return names[static_cast<std::size_t>(m)];
}

// What function 00h gives the program, one call after another, once these
// codes are in the keyboard buffer of a PC without a host.
inline std::vector<pc::key::Code> read_by_function_00h(const std::vector<pc::key::Code>& codes) {
  pc::Machine m;
  for (pc::key::Code code : codes) m.push_key(code);
  std::vector<pc::key::Code> read;
  while (m.pending_keys() > 0) {
    pc::RegisterBlock r;
    r.set_ah(0x00);
    try {
      m.software_interrupt(0x16, r);
    } catch (const pc::InputEnded&) {
      break;  // what was left was discarded
    }
    read.push_back(r.ax);
  }
  return read;
}

// A test name for a key's label: letters and digits as they are, any other
// character by its number.
inline std::string test_name_of(std::string_view label) {
  std::string name;
  for (char ch : label) {
    const auto c = static_cast<unsigned char>(ch);
    name += std::isalnum(c) ? std::string(1, ch) : "x" + std::to_string(int{c});
  }
  return name;
}

}  // namespace test_support
