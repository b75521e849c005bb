// The same keys typed at the same moments give the PC the same keystrokes
// in the terminal and on the page: both front ends hand their timed keys to
// the one rule of the host core. A program stands in for the calculator: it
// takes one keystroke at each wait and flushes the type-ahead, as the key
// loop does, so that a key that reached the PC together with another is
// lost here as it is there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/terminal/terminal_input.h"
#include "host/web/web_host.h"
#include "pc/host.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "support/typing_page.h"

namespace {

using Keys = std::vector<std::uint16_t>;
using Clock = host::TerminalInput::Clock;

// Keys typed at one moment: in one read of the terminal, one after another
// on the page; or text pasted.
struct Typed {
  int ms;
  std::vector<std::string> keys;  // key names
  bool paste = false;
};

std::uint16_t code_of(const std::string& name) {
  const auto code = host::parse_key_name(name);
  if (!code) throw std::invalid_argument("no key " + name);
  return *code;
}

// What the terminal sends for a key (xterm's F-keys).
std::string terminal_bytes(const std::string& name) {
  const std::uint16_t code = code_of(name);
  if (code == pc::key::f(3)) return "\x1BOR";
  if (code == pc::key::enter) return "\r";
  if (code == pc::key::escape) return "\x1B";
  return std::string(1, static_cast<char>(code & 0xFF));
}

std::string names(const Keys& keys) {
  std::string out;
  for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
  return out.empty() ? "(nothing)" : out;
}

std::uint16_t read_key(pc::Machine& machine) {
  pc::RegisterBlock regs;
  regs.set_ah(0x00);
  machine.software_interrupt(0x16, regs);
  return regs.ax;
}

// The key loop's way: a keystroke at a wait, then the type-ahead dropped.
Keys run_program(pc::Machine& machine) {
  Keys seen;
  try {
    for (;;) {
      seen.push_back(read_key(machine));
      while (machine.pending_keys() > 0) read_key(machine);
    }
  } catch (const pc::InputEnded&) {
  }
  return seen;
}

// The terminal's input port behind a host that waits as the terminal host
// does: for the next bytes or the next deadline, whichever comes first.
class TerminalPort final : public pc::Host {
 public:
  explicit TerminalPort(const std::vector<Typed>& typed)
      : input_(host::TerminalFamily::standard, {}) {
    for (const Typed& t : typed) {
      std::string bytes;
      if (t.paste) bytes += "\x1B[200~";
      for (const std::string& k : t.keys) bytes += terminal_bytes(k);
      if (t.paste) bytes += "\x1B[201~";
      reads_.push_back({t0 + std::chrono::milliseconds(t.ms), bytes});
    }
  }

  bool wait_for_input(pc::Machine& machine) override {
    for (;;) {
      if (machine.pending_keys() > 0 || input_.arrival().deliver_queued(machine)) return true;
      const std::optional<Clock::time_point> due = input_.deadline();
      if (!reads_.empty() && (!due || reads_.front().at <= *due)) {
        input_.read(machine, reads_.front().bytes, reads_.front().at);
        input_.tick(machine, reads_.front().at);
        reads_.pop_front();
      } else if (due) {
        input_.tick(machine, *due);
      } else {
        return false;
      }
    }
  }

 private:
  static constexpr Clock::time_point t0{std::chrono::seconds(1000)};
  struct Read {
    Clock::time_point at;
    std::string bytes;
  };
  host::TerminalInput input_;
  std::deque<Read> reads_;
};

Keys in_the_terminal(const std::vector<Typed>& typed) {
  TerminalPort port(typed);
  pc::Machine machine(pc::Adapter::color, &port);
  return run_program(machine);
}

Keys on_the_page(const std::vector<Typed>& typed) {
  std::vector<test_support::PageTyping> typing;
  for (const Typed& t : typed) {
    test_support::PageTyping& moment = typing.emplace_back();
    moment.ms = t.ms;
    moment.paste = t.paste;
    for (const std::string& k : t.keys) moment.keys.push_back(code_of(k));
  }
  test_support::TypingPage page(typing);
  host::WebHost web(page, {});
  page.host = &web;
  pc::Machine machine(pc::Adapter::color, &web);
  web.attach(&machine);
  const Keys seen = run_program(machine);
  web.attach(nullptr);
  return seen;
}

struct SameKeysCase {
  const char* what;
  std::vector<Typed> typed;
  std::string keystrokes;  // as the program takes them, one a wait
};

TEST(SameKeysInEveryFrontEnd, GiveTheSameKeystrokes) {
  const int window = static_cast<int>(host::fallback_window.count());
  const std::vector<SameKeysCase> cases = {
      {"Esc, Enter", {{0, {"Esc"}}, {100, {"Enter"}}}, "Esc Enter"},
      {"Esc, b", {{0, {"Esc"}}, {100, {"b"}}}, "Esc b"},
      {"Esc, F3", {{0, {"Esc"}}, {100, {"F3"}}}, "Esc F3"},
      {"Esc, 1", {{0, {"Esc"}}, {100, {"1"}}}, "F1"},
      {"Esc, s, 1", {{0, {"Esc"}}, {100, {"s"}}, {200, {"1"}}}, "S-F1"},
      {"Esc, Esc, 1", {{0, {"Esc"}}, {100, {"Esc"}}, {200, {"1"}}}, "Esc F1"},
      {"Esc Esc 1 at once", {{0, {"Esc", "Esc", "1"}}}, "Esc F1"},
      {"Esc s 1 at once", {{0, {"Esc", "s", "1"}}}, "S-F1"},
      {"Esc, then a pause", {{0, {"Esc"}}, {window + 500, {"5"}}}, "Esc 5"},
      {"Esc, s, then a pause", {{0, {"Esc"}}, {100, {"s"}}, {window + 500, {"5"}}}, "Esc s 5"},
      {"a burst: type-ahead", {{0, {"1", "2"}}, {500, {"3"}}}, "1 3"},
      {"a paste: every key", {{0, {"1", "2", "Enter"}, true}}, "1 2 Enter"},
      {"a key typed during a paste waits behind it",
       {{0, {"1", "2"}, true}, {0, {"F3"}}},
       "1 2 F3"},
  };
  for (const SameKeysCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(in_the_terminal(c.typed)), c.keystrokes);
    EXPECT_EQ(names(on_the_page(c.typed)), c.keystrokes);
  }
}

// Where the terminal's own convention speaks: an ESC and a key in one read
// is Alt with that key, as terminals send it, so that Alt-s followed by 1
// is not the fallback's Shift-F1.
TEST(SameKeysInEveryFrontEnd, AnEscWithAKeyInOneReadIsAltInTheTerminal) {
  EXPECT_EQ(names(in_the_terminal({{0, {"Esc", "s"}}, {300, {"1"}}})), "A-s 1");
  EXPECT_EQ(names(in_the_terminal({{0, {"Esc", "b"}}})), "A-b");
}

}  // namespace
