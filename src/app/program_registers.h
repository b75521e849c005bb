// The program's registers and activity as the front ends report them: the
// one place that hands the program's own state (ui) to the hosts.
#pragma once

#include <string_view>

#include "host/core/companion.h"
#include "host/snapshot.h"
#include "ui/program_activity.h"
#include "ui/shown_registers.h"

namespace app {

inline host::ProgramRegisters program_registers() {
  const ui::ShownRegisters shown = ui::shown_registers();
  host::ProgramRegisters registers;
  for (int r = 0; r < 3; ++r) registers.registers[r] = shown.registers[r];
  registers.base = shown.base_text;
  registers.word = shown.word_text;
  // The labels are three characters (" OR" and " /0" with their blank in
  // front), and the program blanks the field with four blanks or three: a
  // blank FUNC is one text, the empty one, whichever it wrote.
  registers.func = shown.func_label;
  registers.func.erase(registers.func.find_last_not_of(' ') + 1);
  registers.divisions_by_zero = ui::program_activity().divisions_by_zero;
  return registers;
}

// What the program reports of its activity, for the companion's texts.
inline host::ProgramActivity program_activity() {
  const ui::ProgramActivity a = ui::program_activity();
  host::ProgramActivity activity;
  using Doing = host::ProgramActivity::Doing;
  switch (a.doing) {
    case ui::Doing::starting:
      activity.doing = Doing::starting;
      break;
    case ui::Doing::calculating:
      activity.doing = Doing::calculating;
      break;
    case ui::Doing::entering:
      activity.doing = Doing::entering;
      break;
    case ui::Doing::capturing:
      activity.doing = Doing::capturing;
      break;
    case ui::Doing::helping:
      activity.doing = Doing::helping;
      break;
  }
  activity.entry_base = a.entry_base;
  activity.entry_limit = a.entry_limit;
  activity.help_page = a.help_page;
  activity.ignored_keys = a.ignored_keys;
  activity.ignored_key = a.ignored_key;
  activity.dropped_digits = a.dropped_digits;
  activity.clamped = a.clamped;
  activity.clamped_to = a.clamped_to;
  activity.divisions_by_zero = a.divisions_by_zero;
  return activity;
}

// The calculator's base now: 16, 10 or 8.
inline int current_base() {
  const ui::ShownRegisters shown = ui::shown_registers();
  const std::string_view base = shown.base_text;
  return base == "10" ? 10 : base == "08" ? 8 : 16;
}

}  // namespace app
