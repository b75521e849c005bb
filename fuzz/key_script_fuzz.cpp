// The key-script parser on any bytes. A script that parses is printed back
// in the key notation and must parse to the same steps; one that does not
// leaves what was parsed before untouched and gives a printable, one-line
// message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/headless/key_script.h"
#include "host/key_names.h"

namespace {

bool same_steps(const host::KeyScript& a, const host::KeyScript& b) {
  if (a.steps.size() != b.steps.size() || a.keys != b.keys) return false;
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    const host::ScriptStep& x = a.steps[i];
    const host::ScriptStep& y = b.steps[i];
    if (x.kind != y.kind || x.first_key != y.first_key || x.key_count != y.key_count) return false;
  }
  return true;
}

// The script in the key notation: one token per key, brackets for groups.
std::string print_script(const host::KeyScript& script) {
  std::string text;
  for (const host::ScriptStep& step : script.steps) {
    if (step.kind == host::ScriptStep::Kind::snap) {
      text += "snap\n";
      continue;
    }
    const bool group = step.key_count > 1;
    if (group) text += "[ ";
    for (const std::uint16_t key : script.keys_of(step)) text += host::key_name(key) + " ";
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

  if (const auto error = host::parse_key_script(text, script)) {
    FUZZ_CHECK(same_steps(script, earlier));
    FUZZ_CHECK(error->line >= 1);
    FUZZ_CHECK(!error->problem.empty());
    const std::string message = host::describe_script_error(*error, "fuzz");
    for (const char ch : message) {
      FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) <= 0x7E);
    }
    return 0;
  }

  for (std::size_t i = earlier.steps.size(); i < script.steps.size(); ++i) {
    const host::ScriptStep& step = script.steps[i];
    if (step.kind == host::ScriptStep::Kind::snap) {
      FUZZ_CHECK(step.key_count == 0);
    } else {
      FUZZ_CHECK(step.key_count >= 1);
      FUZZ_CHECK(std::size_t{step.first_key} + step.key_count <= script.keys.size());
    }
  }
  host::KeyScript reread;
  const auto error = host::parse_key_script(print_script(script), reread);
  FUZZ_CHECK(!error);
  FUZZ_CHECK(same_steps(reread, script));
  return 0;
}
