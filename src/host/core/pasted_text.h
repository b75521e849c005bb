// Pasted text as the keys that type it, one rule for every front end: each
// line end (CR LF, LF or CR) one Enter, a tab the Tab key, every printable
// ASCII character the US PC keyboard's key for it; everything else (other
// control characters, Esc, characters beyond ASCII) has no key on a US PC
// keyboard and is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

// Byte by byte, for text that comes in pieces (a terminal's paste).
class PastedText {
 public:
  // The key of the next byte of the text, or nothing.
  std::optional<std::uint16_t> key_for(unsigned char byte);

 private:
  bool after_cr_ = false;  // an LF now ends no line of its own
};

// A whole text (UTF-8).
std::vector<std::uint16_t> paste_keys(std::string_view text);

}  // namespace host
