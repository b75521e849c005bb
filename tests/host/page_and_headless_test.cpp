// The calculator on the page and headless shows the same screens for the
// same keys: random streams typed on the page, Esc among them with a key
// soon after it, give the screens that a key script of the keystrokes the
// fallback makes of them gives headless.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/core/function_key_fallback.h"
#include "host/headless/headless_host.h"
#include "host/key_notation/key_names.h"
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"
#include "host/key_notation/session_script.h"
#include "host/snapshot.h"
#include "host/web/web_host.h"
#include "pc/host.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "support/typing_page.h"
#include "ui/calculator.h"

namespace {

struct TimedKey {
  double ms;
  std::uint16_t key;
};

std::string screen_of(const pc::Machine& machine) {
  std::string text;
  host::append_snapshot(machine, host::SnapshotFormat::text, false, nullptr, text);
  return text;
}

std::string on_the_page(const std::vector<TimedKey>& keys) {
  std::vector<test_support::PageTyping> typing;
  for (const TimedKey& k : keys) typing.push_back({k.ms, {k.key}});
  test_support::TypingPage page(typing);
  std::string last_screen;
  host::WebOptions options;
  options.turbo = true;
  host::WebHost web(page, options);
  page.host = &web;
  pc::Machine machine(options.adapter, &web);
  page.on_end = [&] { last_screen = screen_of(machine); };
  web.attach(&machine);
  machine.run_program([&] { return ui::start_program(machine); });
  web.attach(nullptr);
  return last_screen;
}

// The screen when the script's keys have all been typed.
std::string headless(const std::string& script_text) {
  host::KeyScript script;
  const auto error = host::parse_key_script(script_text + " snap", script);
  EXPECT_FALSE(error) << script_text;
  host::HeadlessHost host(script, host::SnapshotFormat::text, nullptr);
  std::string screen;
  host.on_snap([&](const pc::Machine& machine) { screen = screen_of(machine); });
  pc::Machine machine(pc::Adapter::color, &host);
  machine.run_program([&] { return ui::start_program(machine); });
  return screen;
}

// The keystrokes that the fallback makes of the keys, each in a script of
// its own: what a person means by them.
std::string meant(const std::vector<TimedKey>& keys) {
  host::FunctionKeyFallback fallback;
  std::vector<std::uint16_t> strokes;
  for (const TimedKey& k : keys) {
    for (std::uint16_t s : fallback.feed(k.key, k.ms)) strokes.push_back(s);
  }
  if (const auto until = fallback.deadline()) {
    for (std::uint16_t s : fallback.expire(*until)) strokes.push_back(s);
  }
  return host::session_script(strokes);
}

// Keys a user types, the quit keys left out so that every stream runs to
// its end; an Esc is followed 100 ms later by the next key.
std::vector<TimedKey> random_stream(std::mt19937& random, int length) {
  using pc::key::Modifier;
  std::vector<std::uint16_t> pool = {pc::key::escape, pc::key::escape, pc::key::escape,
                                     pc::key::enter, pc::key::backspace};
  for (const char c : std::string("0123456789ABCDEFsca%-p")) pool.push_back(pc::key::of_char(c));
  for (int f = 2; f <= 10; ++f) {
    pool.push_back(pc::key::function(f, Modifier::plain));
    pool.push_back(pc::key::function(f, Modifier::alt));
  }
  std::vector<TimedKey> keys;
  double at = 0;
  for (int i = 0; i < length; ++i) {
    const std::uint16_t key = pool[random() % pool.size()];
    keys.push_back({at, key});
    at += key == pc::key::escape ? 100 : 200 + static_cast<double>(random() % 2000);
  }
  return keys;
}

TEST(PageAndHeadless, ShowTheSameScreensForTheSameKeys) {
  std::mt19937 random(2027);
  int differ = 0;
  for (int stream = 0; stream < 10; ++stream) {
    const std::vector<TimedKey> keys = random_stream(random, 300);
    for (std::size_t length = 50; length <= keys.size(); length += 50) {
      const std::vector<TimedKey> typed(keys.begin(), keys.begin() + length);
      const std::string script = meant(typed);
      const std::string page = on_the_page(typed), expected = headless(script);
      if (page != expected) {
        ++differ;
        ADD_FAILURE() << "stream " << stream << ", " << length << " keys: " << script << "\npage:\n"
                      << page << "\nheadless:\n"
                      << expected;
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
