#include "host/core/pasted_text.h"

#include <utility>

#include "pc/keyboard_codes.h"

namespace host {

std::optional<std::uint16_t> PastedText::key_for(unsigned char byte) {
  const bool after_cr = std::exchange(after_cr_, byte == '\r');
  if (byte == '\r' || (byte == '\n' && !after_cr)) return pc::key::enter;
  if (byte == '\t' || (byte >= 0x20 && byte < 0x7F)) return pc::key::for_char(byte);
  return std::nullopt;
}

std::vector<std::uint16_t> paste_keys(std::string_view text) {
  std::vector<std::uint16_t> keys;
  PastedText pasted;
  for (const char c : text) {
    if (const auto key = pasted.key_for(static_cast<unsigned char>(c))) keys.push_back(*key);
  }
  return keys;
}

}  // namespace host
