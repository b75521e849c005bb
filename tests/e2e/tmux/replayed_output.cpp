/*
 * Lets a pane print the bytes from a temporary file and polls its capture until it matches the
 * expected grid or the wait ends.
 */
#include "replayed_output.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "tmux_pane.h"

namespace e2e {

std::string replay_and_compare(const std::string& output, const Snapshot& expected,
                               std::string_view name) {
  const std::string file = ::testing::TempDir() + "calbrix-" + std::string(name) + "-output";
  // The unnamed stream closes at the end of this statement, so cat finds the file complete.
  std::ofstream(file, std::ios::binary) << output;
  PaneOptions pane_options;
  pane_options.term = "xterm-256color";
  // The sleep keeps the pane's command running while its screen is captured.
  TmuxPane pane("cat " + shell_quote(file) + "; sleep 600", pane_options);
  const TerminalGrid want = expected_grid(expected, host::ColorDepth::xterm256, false);
  std::string why;
  TmuxPane::wait_until([&] {
    why = compare_grids(want, parse_capture(pane.capture(true)), 25);
    return why.empty();
  });
  std::remove(file.c_str());
  return why;
}

}  // namespace e2e
