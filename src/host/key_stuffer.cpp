/*
 * A bounded first-in, first-out queue: add() trims what exceeds the room, type_next() moves the
 * front key once the machine's buffer is empty.
 */
#include "host/key_stuffer.h"

#include <algorithm>

namespace host {

void KeyStuffer::add(std::span<const std::uint16_t> keys) {
  keys = keys.first(std::min(keys.size(), room()));
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

bool KeyStuffer::type_next(pc::Machine& machine) {
  if (keys_.empty() || machine.pending_keys() != 0) return false;
  machine.push_key(keys_.front());
  keys_.pop_front();
  return true;
}

}  // namespace host
