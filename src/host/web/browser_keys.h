// The browser's keyboard events as PC keystrokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace host
