#include "host/core/pasted_text.h"

#include <array>
#include <utility>

#include "pc/keyboard_codes.h"

namespace host {

namespace {

// The key of each character a paste types (0: none), looked up once: a
// long paste is read a character at a time.
struct PasteTable {
  std::array<std::uint16_t, 128> keys{};
  PasteTable() {
    keys['\t'] = pc::key::for_char('\t').value_or(0);
    for (unsigned char c = 0x20; c < 0x7F; ++c) keys[c] = pc::key::for_char(c).value_or(0);
  }
};

const PasteTable& paste_table() {
  static const PasteTable table;
  return table;
}

}  // namespace

std::optional<std::uint16_t> PastedText::key_for(unsigned char byte) {
  const bool after_cr = std::exchange(after_cr_, byte == '\r');
  if (byte == '\r' || (byte == '\n' && !after_cr)) return pc::key::enter;
  if (byte >= 0x80) return std::nullopt;
  if (const std::uint16_t key = paste_table().keys[byte]) return key;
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
