// The headless front end: a key script types, snapshots show the screen.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/key_notation/key_script.h"
#include "host/snapshot.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// Delivers a script's steps at the program's keyboard waits: at each wait it
// writes the snapshots that come next, then puts the next keystroke or
// bracket group into the keyboard buffer. When the script is used up, input
// has ended. No time passes and the clock stands at midnight, so every run of
// a script is the same.
class HeadlessHost : public pc::Host {
 public:
  // `out` may be null: no text or JSON snapshots are written then.
  HeadlessHost(const KeyScript& script, SnapshotFormat format, std::FILE* out);
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  bool wait_for_input(pc::Machine& machine) override;

  // The snaps the script still holds after the program has quit: each a
  // snapshot of the screen as the program left it. Keystrokes among them
  // reach no one (leftover()).
  void write_snaps_after_exit(const pc::Machine& machine);

  // The snapshot after the program has ended (`ended` in JSON).
  void write_final_snapshot(const pc::Machine& machine);

  // Called at each snapshot that a `snap` takes, after its text (pictures).
  void on_snap(std::function<void(const pc::Machine&)> observer) { on_snap_ = std::move(observer); }

  // Where the JSON snapshots read the program's registers from.
  void read_registers(std::function<ProgramRegisters()> source) {
    read_registers_ = std::move(source);
  }

  // False once a write to `out` has failed.
  bool output_ok() const { return output_ok_; }
  // errno of the write that failed, 0 while none has.
  int output_errno() const { return output_errno_; }

  // The keystrokes the script still held when the program ended, and the
  // number of the first of them.
  struct Leftover {
    std::size_t keys = 0;
    std::size_t first_key = 0;
  };
  Leftover leftover() const;

 private:
  void write_snapshot(const pc::Machine& machine, bool ended);

  const KeyScript& script_;
  KeyScript::Cursor next_step_;
  std::size_t keys_delivered_ = 0;
  SnapshotFormat format_;
  std::FILE* out_;
  std::function<void(const pc::Machine&)> on_snap_;
  std::function<ProgramRegisters()> read_registers_;
  std::string buffer_;                // reused, so that a snapshot allocates nothing
  std::vector<std::uint16_t> burst_;  // the keys of a group, reused
  bool output_ok_ = true;
  int output_errno_ = 0;
};

struct HeadlessOptions {
  pc::Adapter adapter = pc::Adapter::color;
  SnapshotFormat format = SnapshotFormat::text;
  bool text_snapshots = true;  // false: pictures only, nothing on `out`
  bool final_snapshot = true;  // false: only the snaps of the script
  std::function<void(const pc::Machine&)> on_snap;
  // The program's registers for the JSON snapshots (none: they are left out).
  std::function<ProgramRegisters()> registers;
  // The scripts' names for messages, in the order they were parsed.
  std::vector<std::string> script_names;
};

// Runs the program on a fresh Machine driven by the script, writes the
// snapshots and the final one to `out`. Keystrokes left in the script after
// the program has ended (it quit) are a warning on standard error. Returns
// the exit status: 0, or 1 (with a message on standard error) when the
// snapshots could not be written.
// Why a write to standard output failed, for a message: the system's
// reason, or, for a descriptor that cannot be written (closed when calbrix
// started), that.
std::string standard_output_error(int cause);

int run_headless(const HeadlessOptions& options, const KeyScript& script,
                 const std::function<int(pc::Machine&)>& program_main, std::FILE* out);

}  // namespace host
