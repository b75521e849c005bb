// Key scripts: the keystrokes and snapshots that drive calbrix headless.
//
// Tokens are separated by white space. `#` at the start of a token begins a
// comment to the end of its line. A token names one key (see key_names.h),
// or is `snap`, `"text"` (each character a keystroke of its own, with the
// escapes \" and \\ inside), `[` or `]` (the keystrokes between them arrive
// together, as type-ahead). Brackets need no white space around them. The
// keys of the characters # " [ ] are typed inside "text" or as key:XXXX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One step of a script: snapshots, or keystrokes delivered at one keyboard
// wait (a single key, or a bracket group).
struct ScriptStep {
  enum class Kind : std::uint8_t { keys, snap };
  Kind kind = Kind::keys;
  std::uint32_t count = 0;  // keystrokes, or snapshots taken at one wait
  std::size_t at = 0;       // where its keys are kept, for KeyScript::key
};

// Where a keystroke was written: line `line` of the script numbered
// `source` (0 for the first parsed).
struct ScriptPlace {
  std::uint32_t source = 0;
  int line = 0;
};

// The steps of every script read so far, in 32-bit words: keys two to a
// word, after a word that says how many lone keys follow or how large a
// group is (a lone key between groups in a word of its own); snapshots in a
// row in one word. So a keystroke costs 2 bytes in a run, 4 at most, however
// long the script. Where the steps were written is kept beside them, a mark
// of a byte or so for each line that starts one. Both are kept in blocks
// that growing never copies.
class KeyScript {
 public:
  // Where reading stands: the word of a step, and for lone keys which one.
  struct Cursor {
    std::size_t word = 0;
    std::uint32_t key = 0;
  };

  // A script's text begins: its lines are counted afresh, and its places
  // name it by the number of scripts begun before it.
  void begin_source();
  // A keystroke written on `line`; inside a group the group's line counts.
  void add_key(std::uint16_t key_code, int line);
  void add_snap();
  // The keys added in between arrive together; an empty group is no step,
  // a group of one is a lone key.
  void begin_group(int line);
  void end_group();

  // The step at `cursor` (a fresh one for the first), with the cursor moved
  // past it; nothing after the last.
  std::optional<ScriptStep> next_step(Cursor& cursor) const;
  std::uint16_t key(const ScriptStep& step, std::uint32_t i) const;
  // The words kept for the steps.
  std::size_t size() const { return words_.size(); }
  // The bytes kept for the places.
  std::size_t place_bytes() const { return places_.size(); }

  std::size_t key_count() const { return key_count_; }
  std::size_t snap_count() const { return snap_count_; }
  // Where keystroke number `key` (from 0, in the order they are delivered)
  // was written; a group's keys where its bracket opens.
  ScriptPlace place_of_key(std::size_t key) const;

  // The same steps, written in the same places.
  bool operator==(const KeyScript& other) const;

  // Where the script stands, to go back to after a script with an error
  // (taken with no group open).
  struct Mark {
    std::size_t words = 0, keys = 0, snaps = 0, last_step = 0;
    std::uint32_t last_step_word = 0, last_word = 0;
    std::size_t places = 0, sources = 0, mark_key = 0;
    int mark_line = 0;
  };
  Mark mark() const;
  void roll_back(const Mark& mark);

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  // A mark for a step that begins on `line` with the next key.
  void note_place(int line);

  std::deque<std::uint32_t> words_;
  std::size_t key_count_ = 0, snap_count_ = 0;
  std::size_t last_step_ = none;  // the word where the last step (or run) starts
  std::size_t group_at_ = none;   // the open group's first word
  std::uint32_t group_size_ = 0;

  // Each script's first key and first byte of marks.
  struct Source {
    std::size_t first_key = 0, first_mark = 0;
  };
  std::vector<Source> sources_;
  // The marks, each the keys and lines since the last mark of its script:
  // one byte below 80h for one line on, else 80h and the two as varints.
  std::deque<std::uint8_t> places_;
  std::size_t mark_key_ = 0;  // the last mark's key and line
  int mark_line_ = 0;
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
