// The browser's keyboard events as PC keystrokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard_codes.h"

namespace host {

// A keydown as the page reports it: KeyboardEvent.code names the key by its
// place on the keyboard (a US layout's names), whatever the layout types;
// KeyboardEvent.key is the character the user's layout types with it (UTF-8),
// or the key's name ("Enter", "F1", "Dead"), or empty where the event has
// none. Shift, Ctrl and Alt are the keys held; `latched` is the key bar's
// latch, held for this key as well.
struct BrowserKey {
  std::string_view code;
  std::string_view key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
  // AltGr, which only chooses the character, as Shift does. Windows
  // reports it as Ctrl and Alt held: those two together with a character
  // are taken for AltGr too.
  bool alt_graph = false;
  pc::key::Modifier latched = pc::key::Modifier::plain;
};

// Whether the key is the browser's own, whatever the PC would make of it:
// Ctrl or Alt held with a character key (reload, find, zoom, the address
// bar), Tab (focus), Ctrl with PgUp or PgDn (tabs), Alt with an arrow
// (history), Shift or Ctrl with Insert (paste, copy), Ctrl with F5 (a
// reload past the cache). The latches reach the PC with any of them; the
// other function keys with any modifier, and every key without Ctrl or Alt,
// stay the PC's.
bool browser_keeps(const BrowserKey& key);

// The BIOS key code that the key gives on a PC with a US keyboard, or
// nothing when it gives none there (or only one that the program's BIOS
// calls never return): the page then leaves the key to the browser. A key
// that types a character is read by that character, as the US keyboard's
// key that types it (on AZERTY, Shift with the "&" key is "1", 0231h), so
// that every layout types what it shows; a character that no US key types
// gives nothing. Named keys (F-keys, Enter, Backspace, Esc, arrows, the
// keypad) and events without a character are read by their place; a keypad
// key that types a digit is that digit whatever Num Lock is said to be.
std::optional<std::uint16_t> key_code_for(const BrowserKey& key);

// A character that a phone's on-screen keyboard types, as the key of a US
// PC keyboard that types it; `latched` (Shift, Ctrl or Alt from the key
// bar) is held with that key, as with a key of the keyboard: Ctrl with w is
// Ctrl-W, Shift with a character already shifted stays that character.
// Nothing where the PC's keyboard gives no code.
std::optional<std::uint16_t> key_code_for_char(unsigned char character, pc::key::Modifier latched);

}  // namespace host
