// What the PC's program leaves unsaid, said around its screen: the one
// table of texts that every front end shows in its own places (the
// terminal's key bar and title, the page's help line and live region).
// It reads what the program reports of itself, never the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// What the program is doing and has done without a word, as it reports it
// (the app fills it from ui::program_activity).
struct ProgramActivity {
  enum class Doing { starting, calculating, entering, capturing, helping };
  Doing doing = Doing::starting;
  int entry_base = 16;  // while entering: 16, 10, 8 or 2
  int entry_limit = 8;
  int help_page = 0;
  std::uint32_t ignored_keys = 0;
  std::uint16_t ignored_key = 0;  // the last the entry ignored
  std::uint32_t dropped_digits = 0;
  std::uint32_t clamped = 0;
  std::uint32_t clamped_to = 0;  // the last clamp's value
  std::uint32_t divisions_by_zero = 0;
};

class Companion {
 public:
  struct Said {
    // What is true now, to stand in the front end's place for it while it
    // lasts; empty for the usual (the keys to know). It lasts as long as
    // the companion.
    std::string_view context;
    // What has just happened, to be said for a while; empty for nothing.
    std::string message;
  };

  // `utf8`: the texts may use characters beyond ASCII (a middle dot).
  explicit Companion(bool utf8 = true);

  // What to say for the activity now, against the one seen last.
  Said look(const ProgramActivity& now);

 private:
  ProgramActivity last_;
  // The texts of what is true, made once: a front end looks at every frame.
  std::string entering_;
};

}  // namespace host
