// Key scripts: the keystrokes and snapshots that drive calbrix headless.
//
// Tokens are separated by white space. `#` at the start of a token begins a
// comment to the end of its line. A token names one key (see key_names.h),
// or is `snap`, `"text"` (each character a keystroke of its own, with the
// escapes \" and \\ inside), `[` or `]` (the keystrokes between them arrive
// together, as type-ahead). Brackets need no white space around them. The
// keys of the characters # " [ ] are typed inside "text" or as key:XXXX.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One step of a script: a snapshot, or keystrokes delivered at one keyboard
// wait (a single key, or a bracket group).
struct ScriptStep {
  enum class Kind : std::uint8_t { keys, snap };
  Kind kind = Kind::keys;
  std::uint32_t first_key = 0;  // into KeyScript::keys
  std::uint32_t key_count = 0;
};

// Where steps were written: from step `first_step` on, line `line` of the
// script numbered `source` (0 for the first parsed). One mark a line that
// has steps, so that messages can name a step's line at no cost per key.
struct ScriptPlace {
  std::uint32_t first_step = 0;
  std::uint32_t source = 0;
  int line = 0;
};

// Steps of every script read so far; keys are kept in one flat list so that
// a long script costs no allocation per keystroke.
struct KeyScript {
  std::vector<ScriptStep> steps;
  std::vector<std::uint16_t> keys;
  std::vector<ScriptPlace> places;
  std::uint32_t sources = 0;  // scripts parsed

  std::span<const std::uint16_t> keys_of(const ScriptStep& step) const {
    return std::span<const std::uint16_t>(keys).subspan(step.first_key, step.key_count);
  }
  // Where step `step` was written.
  ScriptPlace place_of(std::size_t step) const;
};

struct ScriptError {
  int line = 0;         // counted from 1
  std::string token;    // as written, raw bytes
  std::string problem;  // such as "unknown token"
  std::string hint;     // what would be right; may be empty
};

// Parses one script text and appends its steps to `script`. On an error
// `script` is left as it was and the first error is returned.
std::optional<ScriptError> parse_key_script(std::string_view text, KeyScript& script);

// The error as one line, without a line end:
// `SOURCE, line N: PROBLEM "TOKEN"; HINT`, the token escaped for printing.
std::string describe_script_error(const ScriptError& error, std::string_view source);

// Bytes made safe to print: printable ASCII stays, \ and " are escaped, every
// other byte (controls, anything beyond ASCII) is written \xHH. Longer input
// is cut after max_bytes and marked with "...".
std::string escape_for_terminal(std::string_view bytes, std::size_t max_bytes = 40);

}  // namespace host
