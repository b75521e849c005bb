// Key scripts as text: the keystrokes and snapshots that drive calbrix
// headless, parsed into a KeyScript.
//
// Tokens are separated by white space. `#` at the start of a token begins a
// comment to the end of its line. A token names one key (see key_names.h),
// or is `snap`, `"text"` (each character a keystroke of its own, with the
// escapes \" and \\ inside), `[` or `]` (the keystrokes between them arrive
// together, as type-ahead). Brackets need no white space around them. The
// keys of the characters # " [ ] are typed inside "text" or as key:XXXX.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/key_notation/key_script.h"

namespace host {

struct ScriptError {
  int line = 0;         // counted from 1
  std::string token;    // as written, raw bytes
  std::string problem;  // such as "unknown token"
  std::string hint;     // what would be right; may be empty
};

// Parses one script text and appends its steps to `script`. On an error
// `script` is left as it was and the first error is returned.
std::optional<ScriptError> parse_key_script(std::string_view text, KeyScript& script);

// The same for a script that comes in pieces (read from a file): each piece
// is parsed as far as it goes and only the token it cuts off is kept for
// the next, so the text is never held whole.
class KeyScriptParser {
 public:
  explicit KeyScriptParser(KeyScript& script);
  KeyScriptParser(const KeyScriptParser&) = delete;
  KeyScriptParser& operator=(const KeyScriptParser&) = delete;
  ~KeyScriptParser();

  // The next piece of the text; after an error, nothing more is read and
  // the script is as it was before the parser began.
  std::optional<ScriptError> feed(std::string_view piece);
  // The end of the text.
  std::optional<ScriptError> finish();

 private:
  class State;
  std::unique_ptr<State> state_;
};

// The error as one line, without a line end:
// `SOURCE, line N: PROBLEM "TOKEN"; HINT`, the token escaped for printing.
std::string describe_script_error(const ScriptError& error, std::string_view source);

}  // namespace host
