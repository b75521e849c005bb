// What the program is doing, and what it has done without a word, for a
// front end that says it around the PC's screen (the key bar, the page's
// help line): the program keeps it as it goes, the front end reads it as
// it reads the registers (shown_registers.h), never off the screen.
#pragma once

#include <cstdint>

namespace ui {

enum class Doing {
  starting,     // the title plays
  calculating,  // the key loop waits for a key
  entering,     // a number is typed on the prompt line
  capturing,    // Ctrl-F1 waits for the key whose code it takes
  helping,      // a help page waits for a key
};

struct ProgramActivity {
  Doing doing = Doing::starting;
  int entry_base = 16;  // while entering: 16, 10, 8 or 2
  int entry_limit = 8;  // the digits (or characters) the entry takes
  int help_page = 0;    // while helping: 1 the credit, 2 the chart
  // Counted since the program started, each with the last one's detail,
  // so that a front end sees every new one:
  std::uint32_t ignored_keys = 0;    // keys the entry ignored (no digit, a function key)
  std::uint16_t ignored_key = 0;     // the last of them, as the BIOS gave it
  std::uint32_t dropped_digits = 0;  // digits typed past the entry's limit
  std::uint32_t clamped = 0;         // entries beyond 32 bits, clamped
  std::uint32_t clamped_to = 0;      // the last one's value, as stored
  std::uint32_t divisions_by_zero = 0;
};

// The program's activity now.
ProgramActivity program_activity();

// Kept by the program as it goes; put back at program start.
extern ProgramActivity activity;
void reset_program_activity();

}  // namespace ui
