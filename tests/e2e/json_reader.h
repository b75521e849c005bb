// A strict reader of one JSON text, enough to check calbrix's snapshots:
// anything that is not valid JSON (RFC 8259, UTF-8) is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct JsonValue {
  enum class Type { null, boolean, number, string, array, object };
  Type type = Type::null;
  bool boolean = false;
  std::string number;  // as written, so that integers can be checked
  std::string string;  // decoded, UTF-8
  std::vector<JsonValue> array;
  std::vector<std::pair<std::string, JsonValue>> object;  // in the order written

  // The member named `key` of an object, or null.
  const JsonValue* find(std::string_view key) const;
  std::vector<std::string> keys() const;
};

// The value of `text`, or nothing (with the reason in `error`) when it is not
// exactly one valid JSON value with optional white space around it.
std::optional<JsonValue> parse_json(std::string_view text, std::string* error = nullptr);

}  // namespace e2e
