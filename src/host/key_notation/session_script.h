// The keys of a session in the key notation of scripts, so that a link can
// hold them and replay them (the page's "#keys=").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// The keys as a script that types them again: runs of characters in
// quotes ("1234"), every other key by its name (Enter, S-F3, key:4A2D),
// one token each, separated by spaces. `together[i]` says that key i came
// while key i-1 still waited in the buffer: such keys are a bracket group
// ([F5 F5]), which arrives together again, type-ahead as it was (none
// given: every key on its own).
std::string session_script(std::span<const std::uint16_t> keys,
                           const std::vector<bool>& together = {});

}  // namespace host
