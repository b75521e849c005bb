// The terminal front end's hot paths: decoding what the terminal sends, and
// finding what one keystroke changed on the screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/front_buffer.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"
#include "pc/bios_data_area.h"
#include "pc/machine.h"
#include "support/program_run.h"

namespace {

// What a session sends: typing, function keys in the xterm, SS3, rxvt and
// console forms, modified keys, Alt as an Esc prefix, a sequence that is no
// key, and UTF-8 text.
const std::string mixed_input = std::string("12ab%\r") + "\x1bOP" + "\x1b[15~" + "\x1b[1;2P" +
                                "\x1b[17;5~" + "\x1b[24;3~" + "\x1b[11~" + "\x1b[[A" +
                                "\x1b\x1bOQ" + "\x1bx" + "\x1b[200~" + "0123456789abcdef" +
                                "\xc3\xa9\xe2\x82\xac" + "\x1b[A\x1b[B" + "\x7f\x1b[Z" + "\t-";

// The whole buffer in one read, as a paste arrives.
void BM_KeyDecoderMixed(benchmark::State& state) {
  host::KeyDecoder decoder(host::TerminalFamily::standard);
  std::string buffer;
  while (buffer.size() < 4096) buffer += mixed_input;
  const auto now = std::chrono::steady_clock::now();
  std::size_t keys = 0;
  for (auto _ : state) {
    keys += decoder.feed(buffer, now).size();
    keys += decoder.finish().size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
  state.counters["keys"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyDecoderMixed);

// One key's sequence in one read, as a person types.
void BM_KeyDecoderOneKey(benchmark::State& state) {
  host::KeyDecoder decoder(host::TerminalFamily::standard);
  const std::string f5 = "\x1b[15~";
  const auto now = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(decoder.feed(f5, now));
}
BENCHMARK(BM_KeyDecoderOneKey);

// The displayed page before and after one press of F5 in the key loop.
struct KeystrokePages {
  std::vector<std::uint8_t> before, after;
};

KeystrokePages pages_around_one_key() {
  KeystrokePages pages;
  int waits = 0;
  bench_support::run_program(pc::Adapter::color, [&](pc::Machine& machine) {
    const auto page = machine.displayed_page();
    // The first press changes the function label too; the second is a
    // press like every later one.
    if (++waits == 2) pages.before.assign(page.begin(), page.end());
    if (waits == 3) {
      pages.after.assign(page.begin(), page.end());
      return false;
    }
    machine.push_key(bench_support::keys::f5);
    return true;
  });
  return pages;
}

// The first step of rendering for one keystroke: the 2000 cells compared
// with what the terminal shows, the changed ones handed on and recorded as
// shown, as the encoder records them.
void BM_FrameDiffOneKey(benchmark::State& state) {
  const KeystrokePages pages = pages_around_one_key();
  host::FrontBuffer shown;
  const auto show = [&](const std::vector<std::uint8_t>& page) {
    auto changes = shown.changes(page, pc::video::rows, pc::video::columns);
    for (const host::ScreenCell& c : changes) shown.show(c);
    return changes;
  };
  show(pages.before);
  bool forth = true;
  std::size_t changed = 0;
  for (auto _ : state) {
    const auto changes = show(forth ? pages.after : pages.before);
    changed += changes.size();
    forth = !forth;
  }
  state.counters["cells"] =
      benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameDiffOneKey);

}  // namespace
