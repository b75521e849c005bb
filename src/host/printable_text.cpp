/*
 * Two one-pass filters over bytes: one escapes, the other puts '?' for each unprintable byte, and
 * both stop after max_bytes of input.
 */
#include "host/printable_text.h"

namespace host {

std::string escape_for_terminal(std::string_view bytes, std::size_t max_bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  const bool cut = bytes.size() > max_bytes;
  for (const char ch : bytes.substr(0, max_bytes)) {
    // Unsigned, so that byte E9h, negative where char is signed, gives the digit indexes 14 and 9.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  if (cut) out += "...";
  return out;
}

std::string printable_name(std::string_view name, std::size_t max_bytes) {
  std::string out;
  for (char c : name.substr(0, max_bytes)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

}  // namespace host
