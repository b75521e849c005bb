// A key script's steps as the headless front end delivers them: keystrokes
// one at a time or in groups (type-ahead), and snapshots, each keystroke
// with where it was written. Kept compactly, so that a script of millions
// of keys takes a few megabytes at most; key_script_parser.h reads the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace host {

// One step of a script: snapshots, or keystrokes delivered at one keyboard
// wait (a single key, or a bracket group).
struct ScriptStep {
  enum class Kind : std::uint8_t { keys, snap };
  Kind kind = Kind::keys;
  std::uint32_t count = 0;  // keystrokes, or snapshots taken at one wait
  std::size_t at = 0;       // where its keys are kept, for KeyScript::append_keys
};

// Where a keystroke was written: line `line` of the script numbered
// `source` (0 for the first parsed).
struct ScriptPlace {
  std::uint32_t source = 0;
  int line = 0;
};

class KeyScript {
 public:
  // Where reading stands.
  struct Cursor {
    std::size_t at = 0;
  };

  KeyScript();
  KeyScript(const KeyScript& other);
  KeyScript& operator=(const KeyScript& other);
  KeyScript(KeyScript&&) noexcept;
  KeyScript& operator=(KeyScript&&) noexcept;
  ~KeyScript();

  // A script's text begins: its lines are counted afresh, and its places
  // name it by the number of scripts begun before it.
  void begin_source();
  // Takes back everything added since the last begin_source(), that
  // script's place included: a script with an error leaves no trace.
  void drop_source();

  // A keystroke written on `line`; inside a group the group's line counts.
  void add_key(std::uint16_t key_code, int line);
  void add_snap();
  // The keys added in between arrive together; an empty group is no step,
  // a group of one is a lone key. Lines only grow within a script.
  void begin_group(int line);
  void end_group();

  // The step at `cursor` (a fresh one for the first), with the cursor moved
  // past it; nothing after the last.
  std::optional<ScriptStep> next_step(Cursor& cursor) const;
  // The keystrokes of a step, in order, added at the end of `keys`.
  void append_keys(const ScriptStep& step, std::vector<std::uint16_t>& keys) const;

  std::size_t key_count() const;
  std::size_t snap_count() const;
  // Where keystroke number `key` (from 0, in the order they are delivered)
  // was written; a group's keys where its bracket opens.
  ScriptPlace place_of_key(std::size_t key) const;

  // The bytes kept for the steps and their places, for the tests of its
  // size.
  std::size_t stored_bytes() const;

  // The same steps, written in the same places.
  bool operator==(const KeyScript& other) const;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

}  // namespace host
