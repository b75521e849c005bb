// The browser's keyboard events as PC keystrokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard_codes.h"

namespace host {

// A keydown as the page reports it: KeyboardEvent.code names the key by its
// place on the keyboard (a US layout's names), whatever the layout types.
struct BrowserKey {
  std::string_view code;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The BIOS key code that the key gives on a PC with a US keyboard, or
// nothing when it gives none there (or only one that the program's BIOS
// calls never return): the page then leaves the key to the browser.
std::optional<std::uint16_t> key_code_for(const BrowserKey& key);

// A character that a phone's on-screen keyboard types, as the key of a US
// PC keyboard that types it; `latched` (Shift, Ctrl or Alt from the key
// bar) is held with that key, as with a key of the keyboard: Ctrl with w is
// Ctrl-W, Shift with a character already shifted stays that character.
// Nothing where the PC's keyboard gives no code.
std::optional<std::uint16_t> key_code_for_char(unsigned char character, pc::key::Modifier latched);

}  // namespace host
