// The raster's cost: one whole picture of the PC's screen, as PNG and GIF
// snapshots, F12 and the web page take it (the web page also as RGBA).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "picture/raster.h"

namespace {

// A screen full of text in every colour, line drawing and blinking cells,
// the cursor shown.
void fill_screen(pc::Machine& machine) {
  const std::uint16_t segment = machine.displayed_segment();
  for (std::uint16_t i = 0; i < 2000; ++i) {
    machine.write_byte(segment, static_cast<std::uint16_t>(2 * i),
                       static_cast<std::uint8_t>(0x20 + i % 0xE0));
    machine.write_byte(segment, static_cast<std::uint16_t>(2 * i + 1),
                       static_cast<std::uint8_t>(i * 7));
  }
  pc::RegisterBlock regs;
  regs.set_ah(0x01);
  regs.set_ch(0);
  regs.set_cl(13);
  machine.software_interrupt(0x10, regs);
}

void BM_RenderScreen(benchmark::State& state) {
  pc::Machine machine(state.range(0) == 0 ? pc::Adapter::color : pc::Adapter::mono);
  fill_screen(machine);
  raster::Image image;
  for (auto _ : state) {
    raster::render(raster::screen_of(machine), image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_RenderScreen)->ArgName("mono")->Arg(0)->Arg(1);

void BM_RenderScreenRgba(benchmark::State& state) {
  pc::Machine machine(pc::Adapter::color);
  fill_screen(machine);
  raster::Image image;
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    raster::render(raster::screen_of(machine), image);
    raster::to_rgba(image, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_RenderScreenRgba);

}  // namespace
