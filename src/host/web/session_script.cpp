#include "host/web/session_script.h"

#include "host/key_names.h"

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

std::string session_script(std::span<const std::uint16_t> keys) {
  std::string script;
  bool quoting = false;
  for (const std::uint16_t key : keys) {
    if (quotable(key)) {
      if (!quoting) {
        if (!script.empty()) script += ' ';
        script += '"';
        quoting = true;
      }
      script += static_cast<char>(key & 0xFF);
      continue;
    }
    if (quoting) {
      script += '"';
      quoting = false;
    }
    if (!script.empty()) script += ' ';
    script += key_name(key);
  }
  if (quoting) script += '"';
  return script;
}

}  // namespace host
