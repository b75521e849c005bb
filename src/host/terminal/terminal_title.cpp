/*
 * Decides from TERM, by an ordered table, whether the title may be touched, and builds the title
 * strings only after that answer is yes.
 */
#include "host/terminal/terminal_title.h"

#include <array>

namespace host {

namespace {

// Order matters for the two "screen" rows: the tmux one must come first, or the plain one would
// answer for tmux too.
constexpr std::array<TitleRule, 8> rules = {{
    {"xterm-kitty", false, true, "kitty"},
    {"kitty", false, true, "kitty, by ncurses' own name for its entry"},
    {"xterm", false, true, "xterm, and the terminals that set TERM as xterm (VTE...)"},
    {"tmux", false, true, "tmux"},
    {"screen", true, true, "tmux, with TERM of screen"},
    {"alacritty", false, true, "Alacritty"},
    {"st", false, false, "st: no stack, although its entry has XT"},
    {"screen", false, false, "GNU screen: no stack"},
}};

// Matches whole name parts: "st-256color" fits "st", "sterm" does not. The size test comes first,
// so the index stays in range.
bool names(std::string_view rule, std::string_view term) {
  if (!term.starts_with(rule)) return false;
  return term.size() == rule.size() || term[rule.size()] == '-' || term[rule.size()] == '.';
}

}  // namespace

std::span<const TitleRule> title_rules() {
  return rules;
}

bool keeps_title_stack(std::string_view term, bool inside_tmux) {
  for (const TitleRule& rule : rules) {
    if (names(rule.term, term) && (!rule.needs_tmux || inside_tmux)) return rule.title_stack;
  }
  return false;
}

TitleStrings title_strings(std::string_view term, bool inside_tmux, std::string_view tsl,
                           std::string_view fsl) {
  if (!keeps_title_stack(term, inside_tmux)) return {};
  TitleStrings strings{"\x1B[22;0t", "\x1B[23;0t", std::string(tsl), std::string(fsl)};
  // Replaced as a pair even if just one is missing, so that start and end belong to the same
  // sequence.
  if (tsl.empty() || fsl.empty()) {
    strings.start = "\x1B]2;";
    strings.end.assign(1, '\x07');  // BEL; not = "\x07", on which GCC 12 warns falsely
  }
  return strings;
}

}  // namespace host
