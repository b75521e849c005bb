// The program's binding to its Machine lasts as long as the attachment:
// after it, a call into the PC is a clear stop, not a use of a Machine that
// is gone (the sanitizer build runs these too).
#include "console/platform.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/keyboard.h"

namespace {

TEST(MachineAttachmentDeathTest, ACallAfterTheMachinesEndStopsWithAMessage) {
  EXPECT_DEATH(
      {
        {
          pc::Machine machine;
          const auto attached = console::attach_machine(machine);
          console::beep();
        }
        console::beep();
      },
      "the program called the PC while no PC was attached");
}

TEST(MachineAttachment, AnInnerAttachmentGivesTheOuterMachineBack) {
  pc::Machine outer;
  const auto on_outer = console::attach_machine(outer);
  {
    auto inner = std::make_unique<pc::Machine>();
    const auto on_inner = console::attach_machine(*inner);
    EXPECT_EQ(&console::machine(), inner.get());
  }
  EXPECT_EQ(&console::machine(), &outer);
  console::beep();
  EXPECT_EQ(outer.beep_count(), 1u);
}

TEST(MachineAttachmentDeathTest, DetachingOutOfOrderStops) {
  EXPECT_DEATH(
      {
        pc::Machine first;
        pc::Machine second;
        auto on_first = std::make_unique<console::MachineAttachment>(first);
        const auto on_second = console::attach_machine(second);
        on_first.reset();
      },
      "detached while another one was attached");
}

}  // namespace
