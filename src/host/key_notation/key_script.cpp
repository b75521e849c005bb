#include "host/key_notation/key_script.h"

#include <deque>
#include <vector>

namespace host {

namespace {

// The steps are one stream of bytes. A step begins with a byte that names
// its kind in its low 7 bits; its bit 7 says that the step was written one
// line below the step before it that has a line (a key or a group; snaps
// have none):
//   00h-6Fh  a lone key: the index of its code among the script's codes
//   70h      a lone key whose index is 70h plus the varint that follows
//   71h      a snap (snaps in a row are one step)
//   72h-7Dh  a group of 2 to 13 keys: their indices, a varint each
//   7Eh      a larger group: each key's index plus 1 as a varint, then 00h
//   7Fh      a line jump: the varint that follows says how many lines below
//            the last step with a line the step after it was written
// A script's codes are few (key names give a few hundred at most), so a key
// costs a byte, and its line nothing more when a line holds one or more
// steps: a million keys one per line take a megabyte.
namespace op {
constexpr std::uint8_t last_short_key = 0x6F, long_key = 0x70, snap = 0x71, large_group = 0x7E,
                       line_jump = 0x7F;
constexpr std::uint8_t next_line_bit = 0x80;
// A small group's kind is 70h plus its number of keys, 2 to 13.
constexpr std::uint8_t small_group_base = 0x70;
constexpr std::size_t smallest_group = 2, largest_small_group = 13;
}  // namespace op

constexpr std::size_t none = static_cast<std::size_t>(-1);

// A step as the stream holds it.
struct StoredStep {
  std::uint8_t kind = 0;      // the low bits of its first byte
  int lines_down = 0;         // below the last step with a line
  std::uint32_t keys = 0;     // its keystrokes, or 1 for a snap
  std::size_t head = 0;       // its first byte, past a line jump
  std::size_t keys_from = 0;  // where its keys' indices begin (groups)
  std::size_t end = 0;        // the byte after it
};

}  // namespace

struct KeyScript::Store {
  std::deque<std::uint8_t> bytes;  // a deque grows without copying
  std::vector<std::uint16_t> codes;
  // Where each code stands in `codes` (valid where `codes` says the same
  // code there): made at the first key.
  std::vector<std::uint16_t> index_of;
  std::size_t key_count = 0, snap_count = 0;
  int line = 0;  // of the last step with a line in the current script

  // The open group: its first 13 keys are kept here until it closes, when
  // its size is known; at the 14th it goes into the stream as a larger
  // group, from `large_group_at` on, and its keys follow it there.
  bool in_group = false;
  std::vector<std::uint16_t> group_keys;
  int group_line = 0;
  std::size_t large_group_at = none;

  // Each script's first key and first byte.
  struct Source {
    std::size_t first_key = 0, first_byte = 0;
    bool operator==(const Source&) const = default;
  };
  std::vector<Source> sources;
  // What there was when the current script began, for drop_source().
  struct Mark {
    std::size_t bytes = 0, keys = 0, snaps = 0, codes = 0, sources = 0;
    int line = 0;
  } mark;

  void put_varint(std::size_t value) {
    for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
    bytes.push_back(static_cast<std::uint8_t>(value));
  }

  std::size_t take_varint(std::size_t& at) const {
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = bytes[at++];
      value |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
  }

  std::size_t index(std::uint16_t code) {
    if (index_of.empty()) index_of.resize(std::size_t{1} << 16);
    const std::size_t at = index_of[code];
    if (at < codes.size() && codes[at] == code) return at;
    index_of[code] = static_cast<std::uint16_t>(codes.size());
    codes.push_back(code);
    return codes.size() - 1;
  }

  // A step's first byte, after a line jump where it was written more than
  // a line below the last step with a line. Lines only grow: a step above
  // that line counts as on it.
  void put_head(std::uint8_t step_kind, int step_line) {
    const int lines_down = step_line > line ? step_line - line : 0;
    line += lines_down;
    if (lines_down == 1) {
      bytes.push_back(step_kind | op::next_line_bit);
      return;
    }
    if (lines_down > 1) {
      bytes.push_back(op::line_jump);
      put_varint(static_cast<std::size_t>(lines_down));
    }
    bytes.push_back(step_kind);
  }

  void put_lone_key(std::uint16_t code, int key_line) {
    const std::size_t at = index(code);
    if (at <= op::last_short_key) {
      put_head(static_cast<std::uint8_t>(at), key_line);
    } else {
      put_head(op::long_key, key_line);
      put_varint(at - op::long_key);
    }
  }

  void put_small_group() {
    put_head(static_cast<std::uint8_t>(op::small_group_base + group_keys.size()), group_line);
    for (const std::uint16_t code : group_keys) put_varint(index(code));
  }

  void start_large_group() {
    large_group_at = bytes.size();
    put_head(op::large_group, group_line);
    for (const std::uint16_t code : group_keys) put_varint(index(code) + 1);
    group_keys.clear();
  }

  // Where the steps that can be read end: an open larger group is not one.
  std::size_t readable_end() const {
    return large_group_at == none ? bytes.size() : large_group_at;
  }

  // The step whose first byte (or line jump) is at `at`.
  StoredStep read_step(std::size_t at) const {
    StoredStep step;
    if (bytes[at] == op::line_jump) {
      ++at;
      step.lines_down = static_cast<int>(take_varint(at));
    }
    step.head = at;
    const std::uint8_t first = bytes[at++];
    step.kind = static_cast<std::uint8_t>(first & ~op::next_line_bit);
    if (first & op::next_line_bit) step.lines_down = 1;
    step.keys = 1;
    if (step.kind == op::long_key) {
      take_varint(at);
    } else if (step.kind == op::large_group) {
      step.keys = 0;
      step.keys_from = at;
      while (take_varint(at) != 0) ++step.keys;
    } else if (step.kind > op::snap) {
      step.keys = step.kind - op::small_group_base;
      step.keys_from = at;
      for (std::uint32_t key = 0; key < step.keys; ++key) take_varint(at);
    }
    step.end = at;
    return step;
  }

  std::uint16_t code_of_lone_key(const StoredStep& step) const {
    if (step.kind != op::long_key) return codes[step.kind];
    std::size_t at = step.head + 1;
    return codes[op::long_key + take_varint(at)];
  }
};

KeyScript::KeyScript() : store_(std::make_unique<Store>()) {}
KeyScript::KeyScript(const KeyScript& other) : store_(std::make_unique<Store>(*other.store_)) {}
KeyScript& KeyScript::operator=(const KeyScript& other) {
  if (this != &other) store_ = std::make_unique<Store>(*other.store_);
  return *this;
}
KeyScript::KeyScript(KeyScript&&) noexcept = default;
KeyScript& KeyScript::operator=(KeyScript&&) noexcept = default;
KeyScript::~KeyScript() = default;

void KeyScript::begin_source() {
  Store& s = *store_;
  s.mark = {s.bytes.size(), s.key_count, s.snap_count, s.codes.size(), s.sources.size(), s.line};
  s.sources.push_back({s.key_count, s.bytes.size()});
  s.line = 0;
}

void KeyScript::drop_source() {
  Store& s = *store_;
  s.bytes.resize(s.mark.bytes);
  s.key_count = s.mark.keys;
  s.snap_count = s.mark.snaps;
  s.codes.resize(s.mark.codes);
  s.sources.resize(s.mark.sources);
  s.line = s.mark.line;
  s.in_group = false;
  s.group_keys.clear();
  s.large_group_at = none;
}

void KeyScript::add_key(std::uint16_t key_code, int line) {
  Store& s = *store_;
  if (s.sources.empty()) begin_source();
  ++s.key_count;
  if (!s.in_group) {
    s.put_lone_key(key_code, line);
    return;
  }
  if (s.large_group_at == none && s.group_keys.size() == op::largest_small_group) {
    s.start_large_group();
  }
  if (s.large_group_at != none) {
    s.put_varint(s.index(key_code) + 1);
  } else {
    s.group_keys.push_back(key_code);
  }
}

void KeyScript::add_snap() {
  Store& s = *store_;
  if (s.sources.empty()) begin_source();
  ++s.snap_count;
  s.bytes.push_back(op::snap);
}

void KeyScript::begin_group(int line) {
  Store& s = *store_;
  if (s.sources.empty()) begin_source();
  s.in_group = true;
  s.group_keys.clear();
  s.group_line = line;
}

// A group of one is a lone key, and one of none is nothing.
void KeyScript::end_group() {
  Store& s = *store_;
  s.in_group = false;
  if (s.large_group_at != none) {
    s.bytes.push_back(0);
    s.large_group_at = none;
  } else if (s.group_keys.size() == 1) {
    s.put_lone_key(s.group_keys[0], s.group_line);
  } else if (s.group_keys.size() >= op::smallest_group) {
    s.put_small_group();
  }
  s.group_keys.clear();
}

std::optional<ScriptStep> KeyScript::next_step(Cursor& cursor) const {
  const Store& s = *store_;
  if (cursor.at >= s.readable_end()) return std::nullopt;
  const StoredStep step = s.read_step(cursor.at);
  cursor.at = step.end;
  if (step.kind != op::snap) return ScriptStep{ScriptStep::Kind::keys, step.keys, step.head};
  std::uint32_t snaps = 1;
  for (; cursor.at < s.readable_end() && s.bytes[cursor.at] == op::snap; ++cursor.at) ++snaps;
  return ScriptStep{ScriptStep::Kind::snap, snaps, 0};
}

void KeyScript::append_keys(const ScriptStep& step, std::vector<std::uint16_t>& keys) const {
  const Store& s = *store_;
  if (step.kind != ScriptStep::Kind::keys) return;
  const StoredStep stored = s.read_step(step.at);
  if (stored.kind <= op::long_key) {
    keys.push_back(s.code_of_lone_key(stored));
    return;
  }
  // A larger group's indices are one more than a small group's.
  const std::size_t one_more = stored.kind == op::large_group ? 1 : 0;
  std::size_t at = stored.keys_from;
  for (std::uint32_t key = 0; key < stored.keys; ++key) {
    keys.push_back(s.codes[s.take_varint(at) - one_more]);
  }
}

std::size_t KeyScript::key_count() const {
  return store_->key_count;
}

std::size_t KeyScript::snap_count() const {
  return store_->snap_count;
}

ScriptPlace KeyScript::place_of_key(std::size_t key) const {
  const Store& s = *store_;
  if (s.sources.empty()) return {};
  // The last script whose first key is not after it holds it.
  std::size_t source = 0;
  while (source + 1 < s.sources.size() && s.sources[source + 1].first_key <= key) ++source;
  const std::size_t end =
      source + 1 < s.sources.size() ? s.sources[source + 1].first_byte : s.readable_end();
  std::size_t at = s.sources[source].first_byte;
  std::size_t keys_before = s.sources[source].first_key;
  int line = 0;
  while (at < end) {
    const StoredStep step = s.read_step(at);
    at = step.end;
    if (step.kind == op::snap) continue;
    line += step.lines_down;
    if (key < keys_before + step.keys) break;
    keys_before += step.keys;
  }
  return {static_cast<std::uint32_t>(source), line};
}

std::size_t KeyScript::stored_bytes() const {
  const Store& s = *store_;
  return s.bytes.size() + s.codes.size() * sizeof(std::uint16_t) +
         s.sources.size() * sizeof(Store::Source);
}

bool KeyScript::operator==(const KeyScript& other) const {
  const Store& a = *store_;
  const Store& b = *other.store_;
  return a.bytes == b.bytes && a.codes == b.codes && a.sources == b.sources;
}

}  // namespace host
