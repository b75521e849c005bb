#include "host/key_notation/session_script.h"

#include "host/key_notation/key_names.h"

namespace host {

namespace {

// Whether the key is the one a quoted character of a script types: the US
// keyboard's key for a printable character (quotes and backslashes, which
// need escapes, are named on their own).
bool quotable(std::uint16_t key) {
  const auto ch = static_cast<unsigned char>(key & 0xFF);
  if (ch < 0x20 || ch >= 0x7F || ch == '"' || ch == '\\') return false;
  return key_for_ascii(ch) == key;
}

}  // namespace

std::string session_script(std::span<const std::uint16_t> keys, const std::vector<bool>& together) {
  const auto joins = [&together](std::size_t i) { return i < together.size() && together[i]; };
  std::string script;
  bool quoting = false;
  const auto end_quote = [&] {
    if (quoting) script += '"';
    quoting = false;
  };
  const auto space = [&] {
    if (!script.empty() && script.back() != '[') script += ' ';
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint16_t key = keys[i];
    if (!joins(i) && joins(i + 1)) {
      end_quote();
      space();
      script += '[';
    }
    if (quotable(key)) {
      if (!quoting) {
        space();
        script += '"';
        quoting = true;
      }
      script += static_cast<char>(key & 0xFF);
    } else {
      end_quote();
      space();
      script += key_name(key);
    }
    if (joins(i) && !joins(i + 1)) {
      end_quote();
      script += ']';
    }
  }
  end_quote();
  return script;
}

}  // namespace host
