// The keys of a session in the key notation of scripts, so that a link can
// hold them and replay them (the page's "#keys=").
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

// The keys as a script that types them again: runs of characters in
// quotes ("1234"), every other key by its name (Enter, S-F3, key:4A2D),
// one token each, separated by spaces.
std::string session_script(std::span<const std::uint16_t> keys);

}  // namespace host
