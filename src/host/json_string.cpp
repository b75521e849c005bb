/*
 * Builds a quoted JSON string by cutting the text into characters and passing them through one
 * escaping routine. Code page 437 bytes are turned into UTF-8 first, while UTF-8 text is checked
 * as it is scanned. The result is appended, so what the output already holds stays.
 */
#include "host/json_string.h"

#include <cstddef>

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace host {

namespace {

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Whether bytes[at, at + length) is one valid UTF-8 character.
bool valid_utf8_at(std::string_view bytes, std::size_t at, std::size_t length) {
  // The size check comes before any read past the first byte, so a character cut short by the end
  // of the text is refused.
  if (length == 0 || at + length > bytes.size()) return false;
  if (length == 1) return true;
  if (!pc::utf8::second_byte_allowed(byte_at(bytes, at), byte_at(bytes, at + 1))) return false;
  for (std::size_t i = 2; i < length; ++i) {
    if (!pc::utf8::is_continuation(byte_at(bytes, at + i))) return false;
  }
  return true;
}

void append_escaped(unsigned code, std::string& out) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u00";
  out += hex[(code >> 4) & 0xF];
  out += hex[code & 0xF];
}

// One character given as UTF-8: the escapes JSON asks for, else itself.
void append_character(std::string_view utf8, std::string& out) {
  const auto first = static_cast<unsigned char>(utf8.front());
  if (utf8.size() == 1 && (first == '"' || first == '\\')) {
    out += '\\';
    out += utf8;
  } else if (utf8.size() == 1 && (first < 0x20 || first == 0x7F)) {
    append_escaped(first, out);
  } else {
    out += utf8;
  }
}

}  // namespace

void append_json_string(std::string_view text, TextEncoding encoding, std::string& out) {
  out += '"';
  if (encoding == TextEncoding::cp437) {
    for (const char c : text)
      append_character(pc::cp437_to_utf8(static_cast<std::uint8_t>(c)), out);
  } else {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t length = pc::utf8::length_of(byte_at(text, i));
      if (valid_utf8_at(text, i, length)) {
        append_character(text.substr(i, length), out);
        i += length;
      } else {
        append_escaped(byte_at(text, i), out);
        ++i;
      }
    }
  }
  out += '"';
}

}  // namespace host
