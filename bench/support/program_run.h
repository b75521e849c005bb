// The whole program on a fresh Machine, with a host that hands every
// keyboard wait to a callable. The benchmarks measure inside those waits (the
// panel is on the screen, the program in its key loop), and the fuzz target
// checks the screen there.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "pc/host.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "ui/calculator.h"

namespace bench_support {

// Called at each keyboard wait with nothing pending: may push keystrokes;
// returns false when input has ended.
using WaitHandler = std::function<bool(pc::Machine&)>;

class CallbackHost final : public pc::Host {
 public:
  explicit CallbackHost(WaitHandler at_wait) : at_wait_(std::move(at_wait)) {}
  bool wait_for_input(pc::Machine& machine) override { return at_wait_(machine); }

 private:
  WaitHandler at_wait_;
};

// Runs the program from its start to its shutdown, as the headless front
// end does, and leaves the program's globals reset.
inline void run_program(pc::Adapter adapter, WaitHandler at_wait) {
  CallbackHost host(std::move(at_wait));
  pc::Machine machine(adapter, &host);
  machine.run_program([&] { return ui::start_program(machine); });
  ui::reset_program_state();
}

// Key codes the benchmarks type.
namespace keys {
inline constexpr std::uint16_t f5 = pc::key::f(5);          // INC: the current word plus 1
inline constexpr std::uint16_t quit = pc::key::shift_f(1);  // Shift-F1
}  // namespace keys

}  // namespace bench_support
