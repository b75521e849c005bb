// The key-script parser on any bytes, whole and in two pieces. A script
// that parses is printed back in the key notation and must parse to the
// same steps; one that does not leaves what was parsed before untouched and
// gives a printable, one-line message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/key_notation/key_names.h"
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"

namespace {

std::vector<std::uint16_t> keys_of(const host::KeyScript& script, const host::ScriptStep& step) {
  std::vector<std::uint16_t> keys;
  script.append_keys(step, keys);
  return keys;
}

// The same steps in the same order, wherever they were written.
bool same_steps(const host::KeyScript& a, const host::KeyScript& b) {
  host::KeyScript::Cursor at_a, at_b;
  while (true) {
    const auto x = a.next_step(at_a);
    const auto y = b.next_step(at_b);
    if (!x || !y) return !x && !y;
    if (x->kind != y->kind || x->count != y->count) return false;
    if (x->kind == host::ScriptStep::Kind::snap) continue;
    if (keys_of(a, *x) != keys_of(b, *y)) return false;
  }
}

// The script in the key notation: one token per key, brackets for groups.
std::string print_script(const host::KeyScript& script) {
  std::string text;
  host::KeyScript::Cursor at;
  while (const auto step = script.next_step(at)) {
    if (step->kind == host::ScriptStep::Kind::snap) {
      for (std::uint32_t i = 0; i < step->count; ++i) text += "snap\n";
      continue;
    }
    const bool group = step->count > 1;
    if (group) text += "[ ";
    for (const std::uint16_t key : keys_of(script, *step)) text += host::key_name(key) + " ";
    text += group ? "]\n" : "\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // What an earlier script left, which an error must not disturb.
  host::KeyScript script;
  FUZZ_CHECK(!host::parse_key_script("F3 [ a b ] snap", script));
  const host::KeyScript earlier = script;
  const auto error = host::parse_key_script(text, script);

  // Read in two pieces, cut where the first byte says: the same steps in
  // the same places, or the same message.
  host::KeyScript pieces;
  FUZZ_CHECK(!host::parse_key_script("F3 [ a b ] snap", pieces));
  host::KeyScriptParser parser(pieces);
  const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  auto piece_error = parser.feed(text.substr(0, cut));
  if (!piece_error) piece_error = parser.feed(text.substr(cut));
  if (!piece_error) piece_error = parser.finish();
  FUZZ_CHECK(piece_error.has_value() == error.has_value());
  FUZZ_CHECK(pieces == script);

  if (error) {
    FUZZ_CHECK(script == earlier);
    FUZZ_CHECK(host::describe_script_error(*error, "fuzz") ==
               host::describe_script_error(*piece_error, "fuzz"));
    FUZZ_CHECK(error->line >= 1);
    FUZZ_CHECK(!error->problem.empty());
    const std::string message = host::describe_script_error(*error, "fuzz");
    for (const char ch : message) {
      FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) <= 0x7E);
    }
    return 0;
  }

  host::KeyScript::Cursor at;
  std::size_t keys = 0, snaps = 0;
  while (const auto step = script.next_step(at)) {
    FUZZ_CHECK(step->count >= 1);
    (step->kind == host::ScriptStep::Kind::snap ? snaps : keys) += step->count;
  }
  FUZZ_CHECK(keys == script.key_count() && snaps == script.snap_count());
  // The text's keystrokes were written on its lines, in order (the first,
  // the middle and the last, as finding one is a walk through the marks).
  int lines = 1;
  for (const char ch : text) lines += ch == '\n';
  if (script.key_count() > earlier.key_count()) {
    int line = 1;
    const std::size_t first = earlier.key_count(), last = script.key_count() - 1;
    for (const std::size_t key : {first, first + (last - first) / 2, last}) {
      const host::ScriptPlace place = script.place_of_key(key);
      FUZZ_CHECK(place.source == 1 && place.line >= line && place.line <= lines);
      line = place.line;
    }
  }
  host::KeyScript reread;
  FUZZ_CHECK(!host::parse_key_script(print_script(script), reread));
  FUZZ_CHECK(same_steps(reread, script));
  return 0;
}
