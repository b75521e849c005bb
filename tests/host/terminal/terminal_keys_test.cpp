// Every key of the calculator's chart from the bytes that each terminal
// sends for it, decoded as the terminal host decodes: the built-in table
// for the terminal type, then the terminal's terminfo function keys. The
// bytes are those that infocmp lists for each type (kf1-kf20) and that
// the terminals send for the modified keys; where a terminal sends nothing
// of its own (Alt-F1 switches consoles on the Linux console, Ctrl does
// not change its F-keys), the fallback types the key.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"
#include "pc/keyboard_codes.h"
#include "support/terminal_keys.h"

namespace {

using pc::key::Modifier;

const std::string esc = "\x1B";

// The VT220 numbers of F1-F20 in ESC [ n ~.
constexpr std::array<int, 20> vt = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                    23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

std::string tilde(int n, int m = 0) {
  return esc + "[" + std::to_string(n) + (m ? ";" + std::to_string(m) : "") + "~";
}

// How a terminal sends F1-F10 alone and with one modifier; empty where the
// terminal sends nothing of its own.
struct Terminal {
  const char* term;
  std::string (*bytes)(int f, Modifier m);
  std::string (*kf)(int n);  // terminfo's kfN
};

std::string fallback(int f, Modifier m) {
  const std::string digit(1, static_cast<char>('0' + f % 10));
  switch (m) {
    case Modifier::shift:
      return esc + "s" + digit;
    case Modifier::ctrl:
      return esc + "c" + digit;
    case Modifier::alt:
      return esc + "a" + digit;
    case Modifier::plain:
      break;
  }
  return esc + digit;
}

int xterm_parameter(Modifier m) {
  return m == Modifier::shift ? 2 : m == Modifier::alt ? 3 : m == Modifier::ctrl ? 5 : 0;
}

// xterm and those that follow it: st, kitty, alacritty, VTE, tmux inside.
std::string xterm(int f, Modifier m) {
  const int p = xterm_parameter(m);
  if (f <= 4) return esc + (p ? "[1;" + std::to_string(p) : "O") + "PQRS"[f - 1];
  return tilde(vt[f - 1], p);
}
std::string xterm_kf(int n) {
  return n <= 12 ? (n <= 4 ? xterm(n, Modifier::plain) : tilde(vt[n - 1]))
                 : (n <= 16 ? xterm(n - 12, Modifier::shift) : tilde(vt[n - 13], 2));
}

// Konsole's older forms: ESC O m P for modified F1-F4.
std::string konsole(int f, Modifier m) {
  const int p = xterm_parameter(m);
  if (f <= 4) return esc + "O" + (p ? std::to_string(p) : "") + "PQRS"[f - 1];
  return tilde(vt[f - 1], p);
}
std::string konsole_kf(int n) {
  return n <= 12 ? xterm_kf(n) : (n <= 16 ? konsole(n - 12, Modifier::shift) : xterm_kf(n));
}

// rxvt and urxvt: Shift-F1 to Shift-F10 are F11 to F20, Ctrl takes ^ for
// ~, Alt comes as an ESC before the key.
std::string rxvt(int f, Modifier m) {
  switch (m) {
    case Modifier::shift:
      return tilde(vt[f + 9]);
    case Modifier::ctrl:
      return esc + "[" + std::to_string(vt[f - 1]) + "^";
    case Modifier::alt:
      return esc + tilde(vt[f - 1]);
    case Modifier::plain:
      break;
  }
  return tilde(vt[f - 1]);
}
std::string rxvt_kf(int n) {
  return tilde(vt[n - 1]);
}

// The Linux console's keymap: F1-F5 as ESC [ [ A-E, Shift-F1 to Shift-F10
// as F11 to F20; Ctrl gives the plain key and Alt switches consoles, so
// those come from the fallback.
std::string linux_console(int f, Modifier m) {
  switch (m) {
    case Modifier::shift:
      return tilde(vt[f + 9]);
    case Modifier::ctrl:
    case Modifier::alt:
      return fallback(f, m);
    case Modifier::plain:
      break;
  }
  return f <= 5 ? esc + "[[" + "ABCDE"[f - 1] : tilde(vt[f - 1]);
}
std::string linux_kf(int n) {
  return n <= 5 ? linux_console(n, Modifier::plain) : tilde(vt[n - 1]);
}

// PuTTY's default keys (ESC [ n ~): Shift-F1 to Shift-F10 as F11 to F20;
// Ctrl and Alt from the fallback.
std::string putty(int f, Modifier m) {
  if (m == Modifier::ctrl || m == Modifier::alt) return fallback(f, m);
  return rxvt(f, m);
}

const Terminal terminals[] = {
    {"xterm-256color", xterm, xterm_kf},      {"st-256color", xterm, xterm_kf},
    {"xterm-kitty", xterm, xterm_kf},         {"alacritty", xterm, xterm_kf},
    {"tmux-256color", xterm, xterm_kf},       {"konsole", konsole, konsole_kf},
    {"rxvt-unicode-256color", rxvt, rxvt_kf}, {"rxvt", rxvt, rxvt_kf},
    {"linux", linux_console, linux_kf},       {"putty", putty, rxvt_kf},
};

void PrintTo(const Terminal& t, std::ostream* os) {
  *os << t.term;
}

class ChartKeys : public testing::TestWithParam<Terminal> {
 protected:
  // The keys of bytes written at once, resolved after the escape delay.
  std::string keys_of(const std::string& bytes) {
    const host::KeyDecoder::Clock::time_point t0{std::chrono::seconds(1000)};
    std::vector<std::uint16_t> keys = decoder_.feed(bytes, t0);
    for (std::uint16_t k : decoder_.resolve(t0 + host::KeyDecoder::default_escape_delay)) {
      keys.push_back(k);
    }
    std::string out;
    for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
    return out;
  }

 private:
  static std::vector<host::KeySequence> terminfo(const Terminal& t) {
    std::vector<host::KeySequence> keys;
    for (int n = 1; n <= 20; ++n) keys.push_back({t.kf(n), *host::terminfo_function_key(n)});
    return keys;
  }
  test_support::TerminalKeys decoder_{host::family_for_term(GetParam().term), terminfo(GetParam())};
};

// F1-F10 alone and with Shift, Alt; Ctrl-F1 and Ctrl-F2.
TEST_P(ChartKeys, EveryFunctionKeyOfTheChartReachesThePc) {
  const Terminal& t = GetParam();
  for (int f = 1; f <= 10; ++f) {
    for (Modifier m : {Modifier::plain, Modifier::shift, Modifier::alt}) {
      const std::string bytes = t.bytes(f, m);
      EXPECT_EQ(keys_of(bytes), host::key_name(pc::key::function(f, m)))
          << testing::PrintToString(bytes);
    }
  }
  for (int f = 1; f <= 2; ++f) {
    EXPECT_EQ(keys_of(t.bytes(f, Modifier::ctrl)), host::key_name(pc::key::ctrl_f(f)));
  }
}

// Every function key from the fallback too, and the screenshot key.
TEST_P(ChartKeys, TheFallbackGivesEveryFunctionKey) {
  for (int f = 1; f <= 10; ++f) {
    for (Modifier m : pc::key::modifiers) {
      EXPECT_EQ(keys_of(fallback(f, m)), host::key_name(pc::key::function(f, m)));
    }
  }
  EXPECT_EQ(keys_of(esc + "p"), host::key_name(pc::key::f(12)));
}

// The entry keys: digits of every base, minus, percent, Backspace as DEL or
// ^H, Enter; the keypad's digits as the keypad sends them in either mode.
TEST_P(ChartKeys, TheEntryKeysReachThePc) {
  EXPECT_EQ(keys_of("09af-%"), "0 9 a f - %");
  EXPECT_EQ(keys_of("\x7F\b\r"), "Backspace Backspace Enter");
  EXPECT_EQ(keys_of("1" + esc + "Oq" + esc + "Om"), "1 key:4F31 key:4A2D");
}

INSTANTIATE_TEST_SUITE_P(Terminals, ChartKeys, testing::ValuesIn(terminals),
                         [](const testing::TestParamInfo<Terminal>& info) {
                           std::string name;
                           for (const char* p = info.param.term; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// F11 and F12 where they are keys of their own: F12 is the screenshot key;
// where they send what Shift-F1 and Shift-F2 send, those keys win.
TEST(ChartKeys, F11AndF12AreShiftF1AndShiftF2WhereTheySendTheirBytes) {
  struct Case {
    const char* term;
    std::string f12;
  };
  for (const Case& c :
       {Case{"xterm-256color", host::key_name(pc::key::f(12))},
        Case{"rxvt-unicode-256color", "S-F2"}, Case{"linux", "S-F2"}, Case{"putty", "S-F2"}}) {
    host::KeyDecoder decoder(host::family_for_term(c.term));
    const host::KeyDecoder::Clock::time_point t0{};
    const auto keys = decoder.feed(tilde(24), t0);
    ASSERT_EQ(keys.size(), 1u) << c.term;
    EXPECT_EQ(host::key_name(keys[0]), c.f12) << c.term;
  }
}

}  // namespace
