// The program's hot paths, measured on the real program in its key loop:
// formatting a register, drawing the panel, and one whole pass of the key
// loop for an operation key.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/register_file.h"
#include "pc/machine.h"
#include "support/program_run.h"
#include "ui/panel.h"

namespace {

using bench_support::run_program;

void BM_FormatRegister(benchmark::State& state) {
  core::reset_register_file();
  std::uint32_t value = 0x12345678;
  for (auto _ : state) {
    // A new value each time, spread over all digits.
    value = value * 1664525u + 1013904223u;
    core::register_file.registers[3] = static_cast<std::int32_t>(value);
    core::format_register(3);
    benchmark::DoNotOptimize(core::radix_strings[3]);
  }
  core::reset_register_file();
}
BENCHMARK(BM_FormatRegister);

pc::Adapter adapter_of(const benchmark::State& state) {
  return state.range(0) == 0 ? pc::Adapter::color : pc::Adapter::mono;
}

// The whole panel, about 340 cells through put_text: on the colour adapter
// each waits for a retrace (port 3DAh reads), on the monochrome one not.
void BM_DrawPanel(benchmark::State& state) {
  run_program(adapter_of(state), [&](pc::Machine&) {
    for (auto _ : state) ui::draw_panel();
    return false;
  });
}
BENCHMARK(BM_DrawPanel)->ArgName("mono")->Arg(0)->Arg(1);

// One pass of the key loop for F5 (INC): the keyboard poll that finds the
// key, the key table, the operation and its formatting, the flush, the
// cursor calls and the redraw of the panel, up to the next wait.
void BM_KeyLoopPass(benchmark::State& state) {
  run_program(adapter_of(state), [&](pc::Machine& machine) {
    machine.push_key(state.KeepRunning() ? bench_support::keys::f5 : bench_support::keys::quit);
    return true;
  });
}
BENCHMARK(BM_KeyLoopPass)->ArgName("mono")->Arg(0)->Arg(1);

}  // namespace
