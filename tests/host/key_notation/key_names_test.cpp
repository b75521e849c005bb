#include "host/key_notation/key_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

struct NamedCode {
  const char* name;
  std::uint16_t code;
};

// The names a key script may use, with the BIOS key codes they stand for.
constexpr NamedCode named_codes[] = {
    {"F1", 0x3B00},
    {"F10", 0x4400},
    {"S-F1", 0x5400},
    {"S-F10", 0x5D00},
    {"C-F1", 0x5E00},
    {"C-F2", 0x5F00},
    {"C-F10", 0x6700},
    {"A-F1", 0x6800},
    {"A-F10", 0x7100},
    {"F5", 0x3F00},
    {"Enter", 0x1C0D},
    {"Backspace", 0x0E08},
    {"Esc", 0x011B},
    {"Tab", 0x0F09},
    {"Space", 0x3920},
    {"a", 0x1E61},
    {"A", 0x1E41},
    {"1", 0x0231},
    {"-", 0x0C2D},
    {"%", 0x0625},
    {"#", 0x0423},
    {"0", 0x0B30},
    {"9", 0x0A39},
    {"z", 0x2C7A},
    {"~", 0x297E},
    {"/", 0x352F},
    {"?", 0x353F},
    {"+", 0x0D2B},
    {"key:0000", 0x0000},
    {"key:4A2D", 0x4A2D},
    {"key:00B1", 0x00B1},
    {"key:4a2d", 0x4A2D},
    {"key:B1", 0x00B1},
    {"key:FFFF", 0xFFFF},
    // Any key of the table with a modifier, from the one table of key codes.
    {"A-1", 0x7800},
    {"A-!", 0x7800},
    {"A-0", 0x8100},
    {"A-)", 0x8100},
    {"A-=", 0x8300},
    {"A-a", 0x1E00},
    {"A-Z", 0x2C00},
    {"C-a", 0x1E01},
    {"C-2", 0x0300},
    {"C-[", 0x1A1B},
    {"c-enter", 0x1C0A},
    {"C-Backspace", 0x0E7F},
    {"S-Tab", 0x0F00},
    {"Up", 0x4800},
    {"C-Left", 0x7300},
    {"PgDn", 0x5100},
    {"C-PgUp", 0x8400},
    {"Del", 0x5300},
    {"C-PrtSc", 0x7200},
    {"A-Space", 0x3920},
};

TEST(KeyNames, NamesGiveTheirCodes) {
  for (const auto& [name, code] : named_codes) {
    const auto parsed = host::parse_key_name(name);
    ASSERT_TRUE(parsed.has_value()) << name;
    EXPECT_EQ(*parsed, code) << name;
  }
}

TEST(KeyNames, UnknownNamesAreRejected) {
  for (const char* name :
       {"", "F0", "F11", "F01", "f0", "S-", "S-F0", "X-F1", "s-", "enterr", "key:", "key:12345",
        "key:xyz", "key:-1", "key:+1", "key: 12", "ab", "snap", "\x01", "\x7F", "\xC3\xA9", " ",
        "F-1", "F+1", "S-F100", "A-F1x", "-F1", "F1 ", "SF1", "S-F 1", "F10a",
        // S- takes function and grey keys only, as --help says.
        "S-q", "S-1", "s-a", "S-!"}) {
    EXPECT_FALSE(host::parse_key_name(name).has_value()) << '"' << name << '"';
  }
}

// Names longer than one character are read in any case; a single character
// is a key of its own in each case.
TEST(KeyNames, LongerNamesIgnoreCase) {
  for (const auto& [name, code] : std::initializer_list<NamedCode>{{"f1", 0x3B00},
                                                                   {"s-f1", 0x5400},
                                                                   {"S-f10", 0x5D00},
                                                                   {"c-F2", 0x5F00},
                                                                   {"a-f10", 0x7100},
                                                                   {"enter", 0x1C0D},
                                                                   {"ESC", 0x011B},
                                                                   {"bAcKsPaCe", 0x0E08},
                                                                   {"space", 0x3920},
                                                                   {"KEY:4a2d", 0x4A2D}}) {
    EXPECT_EQ(host::parse_key_name(name), std::optional<std::uint16_t>(code)) << name;
  }
  EXPECT_EQ(host::parse_key_name("a"), 0x1E61);
  EXPECT_EQ(host::parse_key_name("A"), 0x1E41);
}

TEST(KeyNames, AWrongNameSuggestsTheNearest) {
  struct Case {
    const char* wrong;
    std::optional<std::string> meant;
  };
  for (const Case& c : std::initializer_list<Case>{{"Entr", "Enter"},
                                                   {"Eneter", "Enter"},
                                                   {"Return", "Enter"},
                                                   {"escape", "Esc"},
                                                   {"BSpace", "Backspace"},
                                                   {"Shift-F1", "S-F1"},
                                                   {"ctrl-f2", "C-F2"},
                                                   {"M-F10", "A-F10"},
                                                   {"S_F1", "S-F1"},
                                                   {"F0", "F10"},
                                                   {"Spcae", "Space"},
                                                   {"ab", std::nullopt},
                                                   {"f11", "F1"},
                                                   {"hello", std::nullopt},
                                                   {"Shift-F99", "S-F9"},
                                                   {"S-q", "Q"},
                                                   {"S-1", "!"},
                                                   {"Shift-q", "Q"},
                                                   {"S-=", "+"},
                                                   {"keys", std::nullopt}}) {
    EXPECT_EQ(host::nearest_key_name(c.wrong), c.meant) << c.wrong;
  }
}

// Every 16-bit code has a name that reads back as that code, and that name is
// the one key_name gives again.
TEST(KeyNames, EveryCodeRoundTrips) {
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    const std::string name = host::key_name(static_cast<std::uint16_t>(code));
    const auto parsed = host::parse_key_name(name);
    ASSERT_TRUE(parsed.has_value()) << name;
    ASSERT_EQ(*parsed, code) << name;
    ASSERT_EQ(host::key_name(*parsed), name);
  }
}

// Combinations that give the program no code have no name: the BIOS ignores
// them, or only the enhanced keyboard's functions report them.
TEST(KeyNames, CombinationsWithoutACodeHaveNoName) {
  for (const char* name :
       {"C-1", "C-=", "A-Tab", "A-Esc", "A-[", "C-Up", "A-Home", "PrtSc", "A-;", "F12", "S-F11"}) {
    EXPECT_FALSE(host::parse_key_name(name).has_value()) << name;
  }
}

TEST(KeyNames, PreferTheTableName) {
  EXPECT_EQ(host::key_name(0x5400), "S-F1");
  EXPECT_EQ(host::key_name(0x7100), "A-F10");
  EXPECT_EQ(host::key_name(0x1C0D), "Enter");
  EXPECT_EQ(host::key_name(0x3920), "Space");
  EXPECT_EQ(host::key_name(0x1E61), "a");
  EXPECT_EQ(host::key_name(0x0625), "%");
  EXPECT_EQ(host::key_name(0x7800), "A-1");
  EXPECT_EQ(host::key_name(0x1E00), "A-a");
  EXPECT_EQ(host::key_name(0x2E03), "C-c");
  EXPECT_EQ(host::key_name(0x4800), "Up");
  EXPECT_EQ(host::key_name(0x0F00), "S-Tab");
  EXPECT_EQ(host::key_name(0x8500), "key:8500");  // F11: never reaches the program
  // Not the US keyboard's scan code for the character: only a code.
  EXPECT_EQ(host::key_name(0x4A2D), "key:4A2D");
  EXPECT_EQ(host::key_name(0x0061), "key:0061");
  EXPECT_EQ(host::key_name(0x3B01), "key:3B01");
  EXPECT_EQ(host::key_name(0x0000), "key:0000");
  EXPECT_EQ(host::key_name(0x0020), "key:0020");
}

// The characters that key scripts read as syntax are named by their code, so
// that every name is also a script token.
TEST(KeyNames, ScriptSyntaxCharactersAreNamedByCode) {
  EXPECT_EQ(host::key_name(0x0423), "key:0423");
  EXPECT_EQ(host::key_name(0x2822), "key:2822");
  EXPECT_EQ(host::key_name(0x1A5B), "key:1A5B");
  EXPECT_EQ(host::key_name(0x1B5D), "key:1B5D");
}

TEST(KeyNames, AsciiGivesUsKeyboardCodes) {
  struct Case {
    unsigned char ch;
    std::uint16_t code;
  };
  for (const auto& [ch, code] :
       {Case{'a', 0x1E61},  Case{'A', 0x1E41},  Case{'1', 0x0231},  Case{'!', 0x0221},
        Case{'-', 0x0C2D},  Case{'%', 0x0625},  Case{' ', 0x3920},  Case{'\r', 0x1C0D},
        Case{'\b', 0x0E08}, Case{'\t', 0x0F09}, Case{0x1B, 0x011B}, Case{0x01, 0x1E01},
        Case{0x03, 0x2E03}, Case{0x0A, 0x240A}, Case{0x1A, 0x2C1A}, Case{'[', 0x1A5B},
        Case{'"', 0x2822},  Case{'\\', 0x2B5C}, Case{0x00, 0x0300}, Case{0x1C, 0x2B1C},
        Case{0x1F, 0x0C1F}}) {
    const auto key = host::key_for_ascii(ch);
    ASSERT_TRUE(key.has_value()) << int{ch};
    EXPECT_EQ(*key, code) << int{ch};
  }
  for (unsigned char ch : {0x7F, 0x80, 0xFF}) {
    EXPECT_FALSE(host::key_for_ascii(ch).has_value()) << int{ch};
  }
}

}  // namespace
