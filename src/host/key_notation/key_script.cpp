#include "host/key_notation/key_script.h"

#include <deque>
#include <utility>
#include <vector>

namespace host {

namespace {

// The steps are one stream of bytes. A step's first byte says what it is in
// its low 7 bits, and in bit 7 that it was written one line below the step
// before it that has a line (a key or a group; snaps have none):
//   00h-6Fh  a lone key: the index of its code among the script's codes
//   70h      a lone key whose index is 70h plus the varint that follows
//   71h      a snap (snaps in a row are one step)
//   72h-7Dh  a group of 2 to 13 keys: each key's index + 1 as a varint
//   7Eh      a larger group: the same, then 00h
//   7Fh      the next step is the varint that follows lines below the last
// A script's codes are few (key names give a few hundred at most), so a key
// costs a byte, and its line nothing more when a line holds one or more
// steps: a million keys one per line take a megabyte.
namespace op {
constexpr std::uint8_t next_line = 0x80, mask = 0x7F;
constexpr std::uint8_t last_short_key = 0x6F, long_key = 0x70, snap = 0x71, sized_group_base = 0x70,
                       last_small_group = 0x7D, group = 0x7E, lines = 0x7F;
// A group's first byte: a small group says its size.
constexpr bool is_group(std::uint8_t kind) {
  return kind > snap && kind <= group;
}
}  // namespace op

constexpr std::size_t none = static_cast<std::size_t>(-1);

}  // namespace

struct KeyScript::Store {
  std::deque<std::uint8_t> bytes;  // a deque grows without copying
  std::vector<std::uint16_t> codes;
  // Where each code stands in `codes` (valid where `codes` says the same
  // code there): made at the first key.
  std::vector<std::uint16_t> index_of;
  std::size_t key_count = 0, snap_count = 0;
  int line = 0;  // of the last step with a line in the current script
  std::size_t group_at = none;
  std::uint32_t group_keys = 0;
  int group_line = 0, line_before_group = 0;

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

  // The step's line written before it; returns the bit its first byte gets.
  std::uint8_t write_line(int to) {
    const int from = std::exchange(line, to);
    if (to == from) return 0;
    if (to == from + 1) return op::next_line;
    bytes.push_back(op::lines);
    put_varint(static_cast<std::size_t>(to > from ? to - from : 0));
    return 0;
  }

  // At `at`, a step: past a line jump, adding it to `line`, and past the
  // next-line bit; returns the step's kind (its low bits).
  std::uint8_t read_head(std::size_t& at, int& line_at) const {
    if ((bytes[at] & op::mask) == op::lines) {
      ++at;
      line_at += static_cast<int>(take_varint(at));
    }
    if (bytes[at] & op::next_line) ++line_at;
    return bytes[at] & op::mask;
  }

  // A group's keys from `at` (its first byte) to its end, each given to
  // `take`; returns the byte after the end.
  template <typename Take>
  std::size_t read_group(std::size_t at, Take&& take) const {
    const std::uint8_t kind = bytes[at++] & op::mask;
    if (kind == op::group) {
      while (const std::size_t index_plus_1 = take_varint(at)) take(codes[index_plus_1 - 1]);
    } else {
      for (int n = kind - op::sized_group_base; n > 0; --n) take(codes[take_varint(at) - 1]);
    }
    return at;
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
  s.group_at = none;
  s.group_keys = 0;
}

void KeyScript::add_key(std::uint16_t key_code, int line) {
  Store& s = *store_;
  if (s.sources.empty()) begin_source();
  const std::size_t index = s.index(key_code);
  ++s.key_count;
  if (s.group_at != none) {
    s.put_varint(index + 1);
    ++s.group_keys;
    return;
  }
  const std::uint8_t next_line = s.write_line(line);
  if (index <= op::last_short_key) {
    s.bytes.push_back(static_cast<std::uint8_t>(next_line | index));
  } else {
    s.bytes.push_back(next_line | op::long_key);
    s.put_varint(index - op::long_key);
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
  s.group_at = s.bytes.size();
  s.group_keys = 0;
  s.group_line = line;
  s.line_before_group = s.line;
  s.bytes.push_back(s.write_line(line) | op::group);
}

// A group of one is a lone key, and one of none is nothing.
void KeyScript::end_group() {
  Store& s = *store_;
  const std::size_t at = std::exchange(s.group_at, none);
  if (s.group_keys > op::last_small_group - op::sized_group_base) {
    s.bytes.push_back(0);
    return;
  }
  if (s.group_keys >= 2) {
    std::size_t first = at;
    int ignored = 0;
    s.read_head(first, ignored);
    s.bytes[first] = static_cast<std::uint8_t>((s.bytes[first] & op::next_line) |
                                               (op::sized_group_base + s.group_keys));
    return;
  }
  std::optional<std::uint16_t> key;
  if (s.group_keys == 1) {
    // The group's one key, after its first byte (and no end yet).
    std::size_t first = at;
    int ignored = 0;
    s.read_head(first, ignored);
    ++first;
    key = s.codes[s.take_varint(first) - 1];
  }
  s.bytes.resize(at);
  s.line = s.line_before_group;
  s.key_count -= s.group_keys;
  if (key) add_key(*key, s.group_line);
}

std::optional<ScriptStep> KeyScript::next_step(Cursor& cursor) const {
  const Store& s = *store_;
  std::size_t at = cursor.at;
  if (at >= s.bytes.size() || (s.group_at != none && at >= s.group_at)) return std::nullopt;
  int ignored = 0;
  const std::uint8_t kind = s.read_head(at, ignored);
  const std::size_t step_at = at;
  if (kind == op::snap) {
    std::uint32_t count = 0;
    while (at < s.bytes.size() && s.bytes[at] == op::snap) ++count, ++at;
    cursor.at = at;
    return ScriptStep{ScriptStep::Kind::snap, count, 0};
  }
  if (op::is_group(kind)) {
    std::uint32_t count = 0;
    cursor.at = s.read_group(at, [&](std::uint16_t) { ++count; });
    return ScriptStep{ScriptStep::Kind::keys, count, step_at};
  }
  ++at;
  if (kind == op::long_key) s.take_varint(at);
  cursor.at = at;
  return ScriptStep{ScriptStep::Kind::keys, 1, step_at};
}

void KeyScript::append_keys(const ScriptStep& step, std::vector<std::uint16_t>& keys) const {
  const Store& s = *store_;
  if (step.kind != ScriptStep::Kind::keys) return;
  std::size_t at = step.at;
  const std::uint8_t kind = s.bytes[at] & op::mask;
  if (op::is_group(kind)) {
    s.read_group(at, [&keys](std::uint16_t key) { keys.push_back(key); });
  } else if (kind == op::long_key) {
    ++at;
    keys.push_back(s.codes[op::long_key + s.take_varint(at)]);
  } else {
    keys.push_back(s.codes[kind]);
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
      source + 1 < s.sources.size() ? s.sources[source + 1].first_byte : s.bytes.size();
  std::size_t at = s.sources[source].first_byte;
  std::size_t at_key = s.sources[source].first_key;
  int line = 0;
  while (at < end) {
    const std::uint8_t kind = s.read_head(at, line);
    std::size_t keys = 1;
    if (kind == op::snap) {
      ++at;
      continue;
    }
    if (op::is_group(kind)) {
      keys = 0;
      at = s.read_group(at, [&](std::uint16_t) { ++keys; });
    } else {
      ++at;
      if (kind == op::long_key) s.take_varint(at);
    }
    if (key < at_key + keys) break;
    at_key += keys;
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
