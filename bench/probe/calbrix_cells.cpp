// Counts the screen cells that keystrokes change, with the terminal front
// end's own diff against what the terminal shows, on the real program: the measure against which
// scripts/bench judges the bytes a key costs on the terminal.
//
//   calbrix_cells ROUNDS SETUP KEY...
//
// Types the key script SETUP, then the KEYs (key names) in turn for ROUNDS
// rounds, and prints "cells.NAME.mean" and "cells.NAME.max" for each KEY:
// the cells that differ between the keyboard waits before and after it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"
#include "host/terminal/front_buffer.h"
#include "pc/bios_data_area.h"
#include "support/program_run.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "calbrix_cells: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) fail("usage: calbrix_cells ROUNDS SETUP KEY...");
  const int rounds = std::atoi(argv[1]);
  host::KeyScript setup;
  if (auto error = host::parse_key_script(argv[2], setup)) {
    fail(host::describe_script_error(*error, "SETUP"));
  }
  std::vector<std::uint16_t> typed;
  host::KeyScript::Cursor cursor;
  while (const auto step = setup.next_step(cursor)) {
    if (step->kind != host::ScriptStep::Kind::keys) continue;
    setup.append_keys(*step, typed);
  }
  const std::size_t measured_from = typed.size();
  std::vector<std::string> names;
  for (int i = 3; i < argc; ++i) {
    if (!host::parse_key_name(argv[i])) fail(std::string("unknown key ") + argv[i]);
    names.emplace_back(argv[i]);
  }
  for (int r = 0; r < rounds; ++r) {
    for (const std::string& name : names) typed.push_back(*host::parse_key_name(name));
  }

  std::map<std::string, std::vector<std::size_t>> cells;
  host::FrontBuffer shown;
  std::size_t next = 0;
  bench_support::run_program(pc::Adapter::color, [&](pc::Machine& machine) {
    const std::vector<host::ScreenCell> changes =
        shown.changes(machine.displayed_page(), pc::video::rows, pc::video::columns);
    // Every change counts as sent, as the encoder records what it sends.
    for (const host::ScreenCell& c : changes) shown.show(c);
    const std::size_t changed = changes.size();
    // What changed since the last wait is the doing of the key given there.
    if (next > measured_from) cells[host::key_name(typed[next - 1])].push_back(changed);
    if (next == typed.size()) return false;
    machine.push_key(typed[next++]);
    return true;
  });
  for (const std::string& name : names) {
    const auto& counts = cells[host::key_name(*host::parse_key_name(name))];
    if (counts.empty()) continue;
    double total = 0;
    for (std::size_t c : counts) total += static_cast<double>(c);
    std::printf("cells.%s.mean %.6g\n", name.c_str(), total / static_cast<double>(counts.size()));
    std::printf("cells.%s.max %zu\n", name.c_str(),
                *std::max_element(counts.begin(), counts.end()));
  }
  return 0;
}
