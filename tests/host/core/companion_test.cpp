// The companion's texts for what the program reports of itself.
#include "host/core/companion.h"

#include <gtest/gtest.h>

#include "pc/keyboard_codes.h"

namespace {

using host::Companion;
using host::ProgramActivity;
using Doing = ProgramActivity::Doing;
namespace key = pc::key;

// One companion is looked at four times while only the activity's doing field changes, so each
// context must follow the present state and leave no text behind from the look before. Calculating
// expects an empty context.
TEST(Companion, SaysWhatIsTrueWhileItLasts) {
  Companion companion;
  ProgramActivity now;
  now.doing = Doing::calculating;
  EXPECT_EQ(companion.look(now).context, "");
  now.doing = Doing::entering;
  EXPECT_EQ(companion.look(now).context, "Enter ends the number \u00B7 Backspace");
  now.doing = Doing::capturing;
  EXPECT_EQ(companion.look(now).context, "any key: its BIOS code");
  now.doing = Doing::helping;
  EXPECT_EQ(companion.look(now).context, "any key goes on");
  // A companion built with false gives the same hint with a plain hyphen where the other has the
  // middle dot, U+00B7.
  EXPECT_EQ(Companion(false).look({Doing::entering}).context, "Enter ends the number - Backspace");
}

// Each thing done without a word is said once, when it is new.
TEST(Companion, SaysWhatTheProgramDidWithoutAWordOnce) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; each one
    // changes only the activity handed to it.
    void (*happen)(ProgramActivity&);
    const char* message;
  };
  const Case cases[] = {
      {"a function key in entry",
       [](ProgramActivity& a) {
         ++a.ignored_keys;
         a.ignored_key = key::function(3, key::Modifier::plain);
       },
       "F3 waits: Enter ends the number first"},
      {"Shift-F3 in entry",
       [](ProgramActivity& a) {
         ++a.ignored_keys;
         a.ignored_key = key::function(3, key::Modifier::shift);
       },
       "Shift-F3 waits: Enter ends the number first"},
      {"the quit key in entry",
       [](ProgramActivity& a) {
         ++a.ignored_keys;
         a.ignored_key = key::function(1, key::Modifier::shift);
       },
       "Enter first, then Shift-F1 quits"},
      {"a character no digit",
       [](ProgramActivity& a) {
         ++a.ignored_keys;
         // The row sets no base, so the 16 in the expected text comes from the activity's default.
         a.ignored_key = key::of_char('x');
       },
       "x is no digit in base 16"},
      {"a digit past the limit", [](ProgramActivity& a) { ++a.dropped_digits; },
       "9th digit ignored"},
      {"a clamp",
       [](ProgramActivity& a) {
         ++a.clamped;
         a.clamped_to = 0xFFFFFFFFu;
       },
       "clamped to FFFFFFFF"},
      {"a negative decimal clamp",
       [](ProgramActivity& a) {
         // In base 10 the clamped value is shown as a signed 32-bit number: 0x80000000 is
         // -2147483648. The row above keeps the default base and gets its value in hex.
         a.entry_base = 10;
         ++a.clamped;
         a.clamped_to = 0x80000000u;
       },
       "clamped to -2147483648"},
      {"a division by zero", [](ProgramActivity& a) { ++a.divisions_by_zero; },
       "division by zero: no register changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Companion and activity are made anew for each row, so no count or message already said
    // carries over from the row before.
    Companion companion;
    ProgramActivity now;
    now.doing = Doing::entering;
    // This look comes before the event and must be silent, which shows that entering a number
    // alone gives no message.
    EXPECT_EQ(companion.look(now).message, "");
    c.happen(now);
    EXPECT_EQ(companion.look(now).message, c.message);
    // The activity is the same as in the look before, with its counter still raised, so a message
    // here would mean that the companion repeats old events.
    EXPECT_EQ(companion.look(now).message, "") << "said once";
  }
}

}  // namespace
