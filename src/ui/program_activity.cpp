/*
 * Keeps the one activity record and hands out copies with core's division count filled in.
 */
#include "ui/program_activity.h"

#include "core/operations.h"

namespace ui {

ProgramActivity activity;

ProgramActivity program_activity() {
  ProgramActivity now = activity;
  now.divisions_by_zero = core::divisions_by_zero;
  return now;
}

void reset_program_activity() {
  activity = ProgramActivity{};
}

}  // namespace ui
