/*
 * Runs a program with no display, feeding it a key script and writing snapshots where the script
 * asks for them. The machine calls wait_for_input() for keys, which works through the script's
 * steps from next_step_. Once the program has ended, write_snaps_after_exit() goes on from that
 * same position, so it must run after the program and before the final snapshot.
 */
#include "host/headless/headless_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

HeadlessHost::HeadlessHost(const KeyScript& script, SnapshotFormat format, std::FILE* out)
    : script_(script), format_(format), out_(out) {}

bool HeadlessHost::wait_for_input(pc::Machine& machine) {
  while (const auto step = script_.next_step(next_step_)) {
    if (step->kind == ScriptStep::Kind::snap) {
      // The program does not run between these, so a count of 3 gives three snapshots of the same
      // screen.
      for (std::uint32_t i = 0; i < step->count; ++i) write_snapshot(machine, false);
      continue;
    }
    // Beyond 15 keystrokes the buffer is full: it drops the rest with one
    // beep for them all, as the terminal does with keys that come together.
    burst_.clear();
    script_.append_keys(*step, burst_);
    machine.push_keys(burst_);
    // Counts the keys handed over, those dropped by a full buffer included, so that leftover()
    // reports only keys the program never waited for.
    keys_delivered_ += step->count;
    return true;
  }
  return false;
}

void HeadlessHost::write_snaps_after_exit(const pc::Machine& machine) {
  while (const auto step = script_.next_step(next_step_)) {
    if (step->kind != ScriptStep::Kind::snap) continue;
    for (std::uint32_t i = 0; i < step->count; ++i) write_snapshot(machine, false);
  }
}

void HeadlessHost::write_final_snapshot(const pc::Machine& machine) {
  write_snapshot(machine, true);
}

void HeadlessHost::write_snapshot(const pc::Machine& machine, bool ended) {
  if (out_) {
    buffer_.clear();
    if (format_ != SnapshotFormat::text && read_registers_) {
      const ProgramRegisters registers = read_registers_();
      append_snapshot(machine, format_, ended, &registers, buffer_);
    } else {
      append_snapshot(machine, format_, ended, nullptr, buffer_);
    }
    // After one failed write nothing more is written, and output_errno_ keeps the cause of that
    // first failure.
    if (output_ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
      output_ok_ = false;
      output_errno_ = errno;
    }
  }
  // Runs even when out_ is null, so that a caller can take snapshots through the hook alone; the
  // final snapshot does not reach it.
  if (!ended && on_snap_) on_snap_(machine);
}

HeadlessHost::Leftover HeadlessHost::leftover() const {
  // The count delivered is also the index, from 0, of the first key left: with 7 of 10 delivered,
  // 3 are left and the first is key 7.
  return {script_.key_count() - keys_delivered_, keys_delivered_};
}

namespace {

void warn_of_leftover(const HeadlessHost::Leftover& left, const KeyScript& script,
                      const std::vector<std::string>& names) {
  if (left.keys == 0) return;
  const ScriptPlace place = script.place_of_key(left.first_key);
  const std::string source = place.source < names.size() ? names[place.source] : "the script";
  std::fprintf(stderr,
               "calbrix: warning: the program quit with %zu keystroke%s of the script left, the "
               "first on %s, line %d\n",
               left.keys, left.keys == 1 ? "" : "s", source.c_str(), place.line);
}

}  // namespace

int run_headless(const HeadlessOptions& options, const KeyScript& script,
                 const std::function<int(pc::Machine&)>& program_main, std::FILE* out) {
  HeadlessHost host(script, options.format, options.text_snapshots ? out : nullptr);
  host.on_snap(options.on_snap);
  host.read_registers(options.registers);
  pc::Machine machine(options.adapter, &host);
  machine.run_program([&] { return program_main(machine); });
  host.write_snaps_after_exit(machine);
  if (options.final_snapshot) host.write_final_snapshot(machine);
  warn_of_leftover(host.leftover(), script, options.script_names);
  if (!options.text_snapshots) return 0;
  // The flush comes before success is reported because buffered output may fail only here. The
  // saved errno is preferred, as later calls, such as printing the warning, may have changed the
  // global one.
  if (!host.output_ok() || std::fflush(out) != 0 || std::ferror(out)) {
    const int cause = host.output_errno() != 0 ? host.output_errno() : errno;
    std::fprintf(stderr, "calbrix: cannot write the snapshots: %s\n",
                 standard_output_error(cause).c_str());
    return 1;
  }
  return 0;
}

std::string standard_output_error(int cause) {
  if (cause == EBADF) return "standard output is not open for writing";
  return std::strerror(cause);
}

}  // namespace host
