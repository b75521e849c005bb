/*
 * Checks the short help and leave texts cut to a given width, which keys count as an attempt to
 * leave, and a message that expires. The text functions depend only on their arguments;
 * HostMessage holds state but is handed the time with each call, so the tests move through its
 * life without waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/key_notation/key_names.h"
#include "host/terminal/host_message.h"
#include "host/terminal/key_bar.h"

namespace {

using host::HostMessage;

// The full text is 62 characters, so a width of 61 drops the last part whole, with the two spaces
// before it. The first two parts take 7 + 2 + 13 = 22, so 21 leaves only F1 Help.
TEST(KeyBar, KeepsWholePartsThatFit) {
  const std::string full = "F1 Help  Shift-F1 Quit  Esc 1..0 = F1..F10  Esc s 1 = Shift-F1";
  EXPECT_EQ(host::key_bar_text(79), full);
  EXPECT_EQ(host::key_bar_text(int(full.size())), full);
  EXPECT_EQ(host::key_bar_text(int(full.size()) - 1), "F1 Help  Shift-F1 Quit  Esc 1..0 = F1..F10");
  EXPECT_EQ(host::key_bar_text(22), "F1 Help  Shift-F1 Quit");
  EXPECT_EQ(host::key_bar_text(21), "F1 Help");
  EXPECT_EQ(host::key_bar_text(6), "");
}

TEST(KeyBar, FitTextCountsCharactersNotBytes) {
  const std::string hint = host::leave_hint(true);
  EXPECT_EQ(hint, "Shift-F1 quits \u00B7 F1 shows the keys");
  EXPECT_EQ(host::fit_text(hint, 80), hint);
  // The middle dot is the 16th character but two bytes in UTF-8: width 16 keeps 17 bytes, and 15
  // stops before the dot.
  EXPECT_EQ(host::fit_text(hint, 16), "Shift-F1 quits \u00B7");
  EXPECT_EQ(host::fit_text(hint, 15), "Shift-F1 quits ");
  EXPECT_EQ(host::fit_text("", 3), "");
  EXPECT_EQ(host::leave_hint(false), "Shift-F1 quits - F1 shows the keys");
  EXPECT_EQ(host::window_title(false), "calbrix - F1 help, Shift-F1 quit");
}

TEST(KeyBar, LeaveAttemptsAreCtrlCCtrlDAndQ) {
  for (const char* name : {"key:2E03", "key:2004", "q", "Q"}) {
    EXPECT_TRUE(host::is_leave_attempt(*host::parse_key_name(name))) << name;
  }
  for (const char* name : {"S-F1", "Esc", "key:2E00", "x", "key:1071x"}) {
    // Unlike the names above, one here may yield no key, so the result is tested before it is
    // dereferenced.
    const auto key = host::parse_key_name(name);
    EXPECT_FALSE(key && host::is_leave_attempt(*key)) << name;
  }
}

TEST(HostMessage, LastsItsTimeAndStartsAnewWhenSaidAgain) {
  const HostMessage::Clock::time_point t0{};
  HostMessage message;
  EXPECT_FALSE(message.deadline());
  message.say("saved", t0);
  EXPECT_EQ(message.text(), "saved");
  EXPECT_EQ(message.deadline(), t0 + HostMessage::lasting);
  EXPECT_FALSE(message.expire(t0 + HostMessage::lasting - std::chrono::milliseconds(1)));

  const auto later = t0 + std::chrono::seconds(2);
  message.say("saved again", later);
  // Saying it again moved the deadline to t0 + 2 s + lasting, so the first message's end clears
  // nothing.
  EXPECT_FALSE(message.expire(t0 + HostMessage::lasting));
  EXPECT_TRUE(message.expire(later + HostMessage::lasting));
  EXPECT_EQ(message.text(), "");
  EXPECT_FALSE(message.deadline());
  EXPECT_FALSE(message.expire(later + HostMessage::lasting));
}

}  // namespace
