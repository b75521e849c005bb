// Every key of a US keyboard, with each modifier, as xterm sends it in its
// default settings (Backspace as DEL, Alt as an ESC prefix, modifiers of the
// function and grey keys as CSI parameters): what the terminal front end
// decodes is what the PC/AT BIOS gives the program, read by interrupt 16h
// function 00h as the program reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"
#include "support/bios_key_codes.h"

namespace {

namespace key = pc::key;
using test_support::BiosRow;

const std::string esc = "\x1B", csi = "\x1B[", ss3 = "\x1BO";

// The main block's characters, alone and with Shift.
constexpr std::string_view unshifted = "`1234567890-=[]\\;',./";
constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";

// xterm's modifier parameter: 1 + 1 Shift + 2 Alt + 4 Ctrl.
char modifier_parameter(key::Modifier m) {
  switch (m) {
    case key::Modifier::shift:
      return '2';
    case key::Modifier::ctrl:
      return '5';
    case key::Modifier::alt:
      return '3';
    case key::Modifier::plain:
      break;
  }
  return '1';
}

// A function or grey key: CSI (or SS3) and a final letter, or CSI n ~.
std::string csi_key(std::string_view plain_prefix, std::string_view number, char final,
                    key::Modifier m) {
  if (m == key::Modifier::plain) return std::string(plain_prefix) + std::string(number) + final;
  return csi + std::string(number.empty() ? "1" : number) + ';' + modifier_parameter(m) + final;
}

// What xterm sends for the key with this label and modifier; nothing where
// it sends no bytes, or the same bytes as for another key (Ctrl-Enter is
// CR, Ctrl-1 is 1, Ctrl-H is Backspace's ^H), so that no terminal program
// can tell the PC's code. The keypad is left out: what it sends depends on
// Num Lock and on the keypad's mode.
std::optional<std::string> xterm_bytes(std::string_view label, key::Modifier m) {
  using M = key::Modifier;
  const bool letter = label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z';
  const std::size_t punct = label.size() == 1 ? unshifted.find(label[0]) : std::string_view::npos;
  if (letter || punct != std::string_view::npos) {
    const char plain = letter ? static_cast<char>(label[0] - 'A' + 'a') : label[0];
    const char shift = letter ? label[0] : shifted[punct];
    switch (m) {
      case M::plain:
        return std::string(1, plain);
      case M::shift:
        return std::string(1, shift);
      case M::alt:
        // ESC p is the screenshot key and ESC P starts a DCS: Alt-P has no
        // bytes of its own.
        if (label[0] == 'P') return std::nullopt;
        // ESC and a digit is the function-key fallback: Alt-Shift-1 (ESC !)
        // is how a terminal user types Alt-1.
        return esc + (label[0] >= '0' && label[0] <= '9' ? shift : plain);
      case M::ctrl:
        if (letter && std::string_view("HIJM").find(label[0]) == std::string_view::npos) {
          return std::string(1, static_cast<char>(label[0] & 0x1F));
        }
        for (const auto& [on, byte] :
             {std::pair{'2', '\0'}, std::pair{'6', '\x1E'}, std::pair{'-', '\x1F'},
              std::pair{'\\', '\x1C'}, std::pair{']', '\x1D'}}) {
          if (label[0] == on) return std::string(1, byte);
        }
        return std::nullopt;
    }
  }
  struct Named {
    std::string_view label;
    std::optional<std::string> plain, shift, ctrl, alt;
  };
  const std::optional<std::string> same_as_another;
  const Named named[] = {
      {"Esc", esc, esc, esc, esc + esc},
      {"Backspace", "\x7F", "\x7F", same_as_another, esc + "\x7F"},
      {"Tab", "\t", csi + "Z", same_as_another, esc + "\t"},
      {"Enter", "\r", "\r", same_as_another, esc + "\r"},
      {"Space", " ", " ", same_as_another, esc + " "},
  };
  for (const Named& n : named) {
    if (n.label != label) continue;
    switch (m) {
      case M::plain:
        return n.plain;
      case M::shift:
        return n.shift;
      case M::ctrl:
        return n.ctrl;
      case M::alt:
        return n.alt;
    }
  }
  constexpr std::string_view pf_keys = "PQRS";  // F1-F4
  constexpr std::string_view vt_numbers[] = {"15", "17", "18", "19", "20", "21", "23", "24"};
  for (int f = 1; f <= 12; ++f) {
    if (label != "F" + std::to_string(f)) continue;
    if (f <= 4) return csi_key(ss3, "", pf_keys[static_cast<std::size_t>(f - 1)], m);
    return csi_key(csi, vt_numbers[f - 5], '~', m);
  }
  struct Grey {
    std::string_view label, number;
    char final;
  };
  constexpr Grey grey[] = {{"Up", "", 'A'},   {"Down", "", 'B'}, {"Right", "", 'C'},
                           {"Left", "", 'D'}, {"Home", "", 'H'}, {"End", "", 'F'},
                           {"Ins", "2", '~'}, {"Del", "3", '~'}, {"PgUp", "5", '~'},
                           {"PgDn", "6", '~'}};
  for (const Grey& g : grey) {
    if (g.label == label) return csi_key(csi, g.number, g.final, m);
  }
  return std::nullopt;
}

std::vector<key::Code> decoded(const std::string& bytes) {
  host::KeyDecoder decoder(host::TerminalFamily::standard);
  const auto t0 = host::KeyDecoder::Clock::time_point{std::chrono::seconds(1000)};
  std::vector<key::Code> keys = decoder.feed(bytes, t0);
  const std::vector<key::Code> more = decoder.resolve(t0 + host::KeyDecoder::default_escape_delay);
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

class TerminalKeyboard : public testing::TestWithParam<BiosRow> {};

TEST_P(TerminalKeyboard, EveryModifierGivesWhatTheProgramReadsOnAPc) {
  const BiosRow& row = GetParam();
  for (key::Modifier m : key::modifiers) {
    const auto bytes = xterm_bytes(row.label, m);
    if (!bytes) continue;
    const auto expected = test_support::program_reads(row, m);
    EXPECT_EQ(test_support::read_by_function_00h(decoded(*bytes)),
              expected ? std::vector<key::Code>{*expected} : std::vector<key::Code>{})
        << test_support::modifier_name(m) << ": " << testing::PrintToString(*bytes);
  }
}

// The keys that xterm sends apart from others: all but the keypad's and
// Print Screen.
std::vector<BiosRow> keys_a_terminal_sends() {
  std::vector<BiosRow> rows;
  for (const BiosRow& row : test_support::bios_rows) {
    if (xterm_bytes(row.label, key::Modifier::plain)) rows.push_back(row);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(UsKeyboard, TerminalKeyboard, testing::ValuesIn(keys_a_terminal_sends()),
                         [](const testing::TestParamInfo<BiosRow>& info) {
                           return test_support::test_name_of(info.param.label);
                         });

}  // namespace
