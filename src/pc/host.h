// What stands outside the PC: its keyboard, display, speaker and clock.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

// The Machine calls its host only at the moments when real hardware acts on
// its own: when the program looks at or waits for the keyboard, when the
// speaker starts, and when a slow BIOS service lets time pass.
class Host {
 public:
  virtual ~Host() = default;

  // The program waits for a keystroke and none is pending. The host may show
  // the screen, wait for input without burning CPU, and put keystrokes into
  // the keyboard buffer with Machine::push_key. Returns false when input has
  // ended for good (script used up, terminal gone, signal): the Machine then
  // unwinds the program with InputEnded.
  virtual bool wait_for_input(Machine& machine) = 0;

  // The program calls the keyboard service (every status poll and read,
  // before the buffer is looked at). A host that sees keystrokes arrive in
  // real time puts those that have come into the buffer here, as the
  // keyboard interrupt would have by now; it must not wait.
  virtual void keyboard_polled(Machine& /*machine*/) {}

  // Port 61h has just opened the speaker gate (bits 0 and 1 set), or the
  // keyboard buffer was full: a tone of this pitch starts.
  virtual void speaker_started(Machine& /*machine*/, double /*frequency_hz*/) {}

  // A BIOS video service has run; on a period PC each one took a while. The
  // Machine's emulated clock now stands at emulated_us microseconds. Hosts
  // that show the program live use this to pace long runs of output (the
  // title animation); the headless host lets no time pass.
  virtual void time_passed(Machine& /*machine*/, std::uint64_t /*emulated_us*/) {}

  // Ticks (18.2 a second) since local midnight, for 0040:006C.
  virtual std::uint32_t clock_ticks() { return 0; }

  // The program has ended through the runtime's normal exit.
  virtual void program_exited(Machine& /*machine*/, int /*status*/) {}
};

// Thrown out of a keyboard wait when the host reports that input has ended,
// so that the program's main can still shut down in order.
struct InputEnded {};

}  // namespace pc
