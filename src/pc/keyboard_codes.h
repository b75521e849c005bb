// The keys of a US PC keyboard (the 101-key layout) and the key codes its
// BIOS puts into the keyboard buffer for each of them, alone and with Shift,
// Ctrl or Alt. A key code is the word that interrupt 16h returns in AX: the
// key's scan code in the high byte, the character in the low byte (0 for keys
// that have none).
//
// The values are those of the PC/AT BIOS keyboard tables ("Keyboard Encoding
// and Usage" in IBM's Personal Computer AT Technical Reference; the same table
// as the "INT 16 - Keyboard Scan Codes" reference cards of the DOS era). Where
// the BIOS gives a key one modifier only, Alt counts before Ctrl before Shift.
// The grey cursor keys of the enhanced keyboard are listed as interrupt 16h
// functions 00h and 01h return them (the keypad's scan code, character 0).
//
// The combinations that only the enhanced keyboard reports (F11 and F12,
// Alt-Tab, Ctrl-Up, Alt-Esc, ...) are in the buffer in the form that the
// enhanced BIOS stores them: a scan code above 84h, or the marker F0h as the
// character. Functions 00h and 01h discard them (`enhanced_only`); only
// functions 10h and 11h, which calbrix's program does not call, return them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace pc::key {

using Code = std::uint16_t;

constexpr Code make(std::uint8_t scan, std::uint8_t ascii) {
  return static_cast<Code>((scan << 8) | ascii);
}
constexpr std::uint8_t scan_of(Code code) {
  return static_cast<std::uint8_t>(code >> 8);
}
constexpr std::uint8_t ascii_of(Code code) {
  return static_cast<std::uint8_t>(code & 0xFF);
}

// The enhanced BIOS's marker, in the character byte, of a code that only
// functions 10h and 11h report although its scan code is one of the PC/AT's.
inline constexpr std::uint8_t enhanced_marker = 0xF0;
// The highest scan code that functions 00h and 01h return.
inline constexpr std::uint8_t last_standard_scan = 0x84;

// True for a code that functions 00h and 01h discard from the buffer.
constexpr bool enhanced_only(Code code) {
  return scan_of(code) > last_standard_scan ||
         (scan_of(code) != 0 && ascii_of(code) == enhanced_marker);
}

// The buffer form of a code that only the enhanced keyboard reports: as
// function 10h returns it, marked where its scan code alone does not tell.
constexpr Code enhanced(Code code) {
  return scan_of(code) > last_standard_scan ? code : make(scan_of(code), enhanced_marker);
}

enum class Modifier { plain, shift, ctrl, alt };
inline constexpr std::array<Modifier, 4> modifiers = {Modifier::plain, Modifier::shift,
                                                      Modifier::ctrl, Modifier::alt};

// The one modifier that the BIOS counts of those held: Alt over Ctrl over
// Shift.
constexpr Modifier ranked(bool shift, bool ctrl, bool alt) {
  return alt ? Modifier::alt : ctrl ? Modifier::ctrl : shift ? Modifier::shift : Modifier::plain;
}

// No code: the BIOS ignores the key with this modifier.
inline constexpr std::nullopt_t none = std::nullopt;

struct PcKey {
  std::string_view label;  // as printed on the key
  std::uint8_t scan;
  std::optional<Code> plain, shift, ctrl, alt;

  constexpr std::optional<Code> with(Modifier m) const {
    switch (m) {
      case Modifier::shift:
        return shift;
      case Modifier::ctrl:
        return ctrl;
      case Modifier::alt:
        return alt;
      case Modifier::plain:
        break;
    }
    return plain;
  }
};

// The main block first, then the function keys, the numeric keypad (Num Lock
// off: Shift gives the digits) and the grey keys between them; where two keys
// give the same code, the first one here is the key it stands for.
inline constexpr PcKey keyboard[] = {
    {"Esc", 0x01, 0x011B, 0x011B, 0x011B, enhanced(0x0100)},
    {"1", 0x02, 0x0231, 0x0221, none, 0x7800},
    {"2", 0x03, 0x0332, 0x0340, 0x0300, 0x7900},
    {"3", 0x04, 0x0433, 0x0423, none, 0x7A00},
    {"4", 0x05, 0x0534, 0x0524, none, 0x7B00},
    {"5", 0x06, 0x0635, 0x0625, none, 0x7C00},
    {"6", 0x07, 0x0736, 0x075E, 0x071E, 0x7D00},
    {"7", 0x08, 0x0837, 0x0826, none, 0x7E00},
    {"8", 0x09, 0x0938, 0x092A, none, 0x7F00},
    {"9", 0x0A, 0x0A39, 0x0A28, none, 0x8000},
    {"0", 0x0B, 0x0B30, 0x0B29, none, 0x8100},
    {"-", 0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {"=", 0x0D, 0x0D3D, 0x0D2B, none, 0x8300},
    {"Backspace", 0x0E, 0x0E08, 0x0E08, 0x0E7F, enhanced(0x0E00)},
    {"Tab", 0x0F, 0x0F09, 0x0F00, enhanced(0x9400), enhanced(0xA500)},
    {"Q", 0x10, 0x1071, 0x1051, 0x1011, 0x1000},
    {"W", 0x11, 0x1177, 0x1157, 0x1117, 0x1100},
    {"E", 0x12, 0x1265, 0x1245, 0x1205, 0x1200},
    {"R", 0x13, 0x1372, 0x1352, 0x1312, 0x1300},
    {"T", 0x14, 0x1474, 0x1454, 0x1414, 0x1400},
    {"Y", 0x15, 0x1579, 0x1559, 0x1519, 0x1500},
    {"U", 0x16, 0x1675, 0x1655, 0x1615, 0x1600},
    {"I", 0x17, 0x1769, 0x1749, 0x1709, 0x1700},
    {"O", 0x18, 0x186F, 0x184F, 0x180F, 0x1800},
    {"P", 0x19, 0x1970, 0x1950, 0x1910, 0x1900},
    {"[", 0x1A, 0x1A5B, 0x1A7B, 0x1A1B, enhanced(0x1A00)},
    {"]", 0x1B, 0x1B5D, 0x1B7D, 0x1B1D, enhanced(0x1B00)},
    {"Enter", 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, enhanced(0x1C00)},
    {"A", 0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {"S", 0x1F, 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {"D", 0x20, 0x2064, 0x2044, 0x2004, 0x2000},
    {"F", 0x21, 0x2166, 0x2146, 0x2106, 0x2100},
    {"G", 0x22, 0x2267, 0x2247, 0x2207, 0x2200},
    {"H", 0x23, 0x2368, 0x2348, 0x2308, 0x2300},
    {"J", 0x24, 0x246A, 0x244A, 0x240A, 0x2400},
    {"K", 0x25, 0x256B, 0x254B, 0x250B, 0x2500},
    {"L", 0x26, 0x266C, 0x264C, 0x260C, 0x2600},
    {";", 0x27, 0x273B, 0x273A, none, enhanced(0x2700)},
    {"'", 0x28, 0x2827, 0x2822, none, enhanced(0x2800)},
    {"`", 0x29, 0x2960, 0x297E, none, enhanced(0x2900)},
    {"\\", 0x2B, 0x2B5C, 0x2B7C, 0x2B1C, enhanced(0x2B00)},
    {"Z", 0x2C, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {"X", 0x2D, 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {"C", 0x2E, 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {"V", 0x2F, 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {"B", 0x30, 0x3062, 0x3042, 0x3002, 0x3000},
    {"N", 0x31, 0x316E, 0x314E, 0x310E, 0x3100},
    {"M", 0x32, 0x326D, 0x324D, 0x320D, 0x3200},
    {",", 0x33, 0x332C, 0x333C, none, enhanced(0x3300)},
    {".", 0x34, 0x342E, 0x343E, none, enhanced(0x3400)},
    {"/", 0x35, 0x352F, 0x353F, none, enhanced(0x3500)},
    {"Space", 0x39, 0x3920, 0x3920, 0x3920, 0x3920},
    {"F1", 0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x40, 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x41, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x42, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x43, 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x44, 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x57, enhanced(0x8500), enhanced(0x8700), enhanced(0x8900), enhanced(0x8B00)},
    {"F12", 0x58, enhanced(0x8600), enhanced(0x8800), enhanced(0x8A00), enhanced(0x8C00)},
    // Print Screen gives a code only with Ctrl (alone it prints the screen).
    {"PrtSc", 0x37, none, none, 0x7200, none},
    // The numeric keypad; Alt with its digits composes a character code
    // instead of giving one.
    {"Keypad 7", 0x47, 0x4700, 0x4737, 0x7700, none},
    {"Keypad 8", 0x48, 0x4800, 0x4838, enhanced(0x8D00), none},
    {"Keypad 9", 0x49, 0x4900, 0x4939, 0x8400, none},
    {"Keypad -", 0x4A, 0x4A2D, 0x4A2D, enhanced(0x8E00), enhanced(0x4A00)},
    {"Keypad 4", 0x4B, 0x4B00, 0x4B34, 0x7300, none},
    {"Keypad 5", 0x4C, enhanced(0x4C00), 0x4C35, enhanced(0x8F00), none},
    {"Keypad 6", 0x4D, 0x4D00, 0x4D36, 0x7400, none},
    {"Keypad +", 0x4E, 0x4E2B, 0x4E2B, enhanced(0x9000), enhanced(0x4E00)},
    {"Keypad 1", 0x4F, 0x4F00, 0x4F31, 0x7500, none},
    {"Keypad 2", 0x50, 0x5000, 0x5032, enhanced(0x9100), none},
    {"Keypad 3", 0x51, 0x5100, 0x5133, 0x7600, none},
    {"Keypad 0", 0x52, 0x5200, 0x5230, enhanced(0x9200), none},
    {"Keypad .", 0x53, 0x5300, 0x532E, enhanced(0x9300), none},
    {"Keypad *", 0x37, 0x372A, 0x372A, enhanced(0x9600), enhanced(0x3700)},
    {"Keypad /", 0x35, 0x352F, 0x352F, enhanced(0x9500), enhanced(0xA400)},
    {"Keypad Enter", 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, enhanced(0xA600)},
    // The grey keys of the enhanced keyboard: Shift does not make digits.
    {"Home", 0x47, 0x4700, 0x4700, 0x7700, enhanced(0x9700)},
    {"Up", 0x48, 0x4800, 0x4800, enhanced(0x8D00), enhanced(0x9800)},
    {"PgUp", 0x49, 0x4900, 0x4900, 0x8400, enhanced(0x9900)},
    {"Left", 0x4B, 0x4B00, 0x4B00, 0x7300, enhanced(0x9B00)},
    {"Right", 0x4D, 0x4D00, 0x4D00, 0x7400, enhanced(0x9D00)},
    {"End", 0x4F, 0x4F00, 0x4F00, 0x7500, enhanced(0x9F00)},
    {"Down", 0x50, 0x5000, 0x5000, enhanced(0x9100), enhanced(0xA000)},
    {"PgDn", 0x51, 0x5100, 0x5100, 0x7600, enhanced(0xA100)},
    {"Ins", 0x52, 0x5200, 0x5200, enhanced(0x9200), enhanced(0xA200)},
    {"Del", 0x53, 0x5300, 0x5300, enhanced(0x9300), enhanced(0xA300)},
};

// The key of the table with this label (a compile-time error when there is
// none, where used in a constant expression).
constexpr const PcKey& labelled(std::string_view label) {
  for (const PcKey& k : keyboard) {
    if (k.label == label) return k;
  }
  throw "no key with this label";
}

// The first key of the table whose code with some modifier is `code`, and
// that modifier; nothing when no key gives it.
struct KeyAndModifier {
  const PcKey* key;
  Modifier modifier;
};
constexpr std::optional<KeyAndModifier> giving(Code code) {
  for (const PcKey& k : keyboard) {
    for (Modifier m : modifiers) {
      if (k.with(m) == code) return KeyAndModifier{&k, m};
    }
  }
  return std::nullopt;
}

// The US keyboard's code for a character a key types: printable ASCII alone
// or with Shift, the control characters with Ctrl (Enter, Backspace, Tab and
// Esc as their own keys). Nothing for other bytes.
constexpr std::optional<Code> for_char(unsigned char ch) {
  // The first key that types it, alone or with Shift: the main block before
  // the keypad, and 0Dh as Enter rather than Ctrl-M.
  if (ch != 0) {
    for (const PcKey& k : keyboard) {
      for (const auto& code : {k.plain, k.shift}) {
        if (code && ascii_of(*code) == ch && !enhanced_only(*code)) return code;
      }
    }
  }
  if (ch >= 0x20) return std::nullopt;
  // Ctrl with a letter before Ctrl with another key: 0Ah is Ctrl-J, as a
  // terminal types it, not Ctrl-Enter.
  for (bool letters : {true, false}) {
    for (const PcKey& k : keyboard) {
      const bool letter = k.label.size() == 1 && k.label[0] >= 'A' && k.label[0] <= 'Z';
      if (letter == letters && k.ctrl && ascii_of(*k.ctrl) == ch) return k.ctrl;
    }
  }
  return std::nullopt;
}

// The code of a character that some key types (compile-time checked where
// constant).
constexpr Code of_char(char ch) {
  return for_char(static_cast<unsigned char>(ch)).value();
}

// The function keys F1-F12 alone and with a modifier.
constexpr Code function(int number, Modifier m = Modifier::plain) {
  constexpr std::string_view labels[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
  return labelled(labels[number - 1]).with(m).value();
}
constexpr Code f(int number) {
  return function(number);
}
constexpr Code shift_f(int number) {
  return function(number, Modifier::shift);
}
constexpr Code ctrl_f(int number) {
  return function(number, Modifier::ctrl);
}
constexpr Code alt_f(int number) {
  return function(number, Modifier::alt);
}

inline constexpr Code escape = *labelled("Esc").plain;
inline constexpr Code backspace = *labelled("Backspace").plain;
inline constexpr Code tab = *labelled("Tab").plain;
inline constexpr Code shift_tab = *labelled("Tab").shift;
inline constexpr Code enter = *labelled("Enter").plain;
inline constexpr Code space = *labelled("Space").plain;
// Ctrl-Break: the BIOS puts 0000h into the buffer.
inline constexpr Code ctrl_break = 0x0000;

}  // namespace pc::key
