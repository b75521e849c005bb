#include "host/core/key_arrival.h"

#include <algorithm>

namespace host {

void KeyArrival::typed(pc::Machine& machine, TimedKey key) {
  expire(key.at_ms);
  const bool was_holding = fallback_.holding();
  const std::vector<std::uint16_t> keys = fallback_.feed(key.key_code, key.at_ms);
  if (!was_holding && keys.size() == 1) {
    arrive(machine, keys.front());
  } else {
    enqueue(keys, false);
  }
}

void KeyArrival::expire(double now_ms) {
  enqueue(fallback_.expire(now_ms), false);
}

void KeyArrival::finish() {
  if (const auto until = fallback_.deadline()) expire(*until);
}

void KeyArrival::pasted(std::span<const std::uint16_t> keys) {
  enqueue(keys, false);
}

void KeyArrival::grouped(std::span<const std::uint16_t> keys) {
  enqueue(keys, true);
}

void KeyArrival::arrive(pc::Machine& machine, std::uint16_t key_code) {
  if (queue_.empty()) {
    push(machine, key_code);
  } else {
    enqueue({&key_code, 1}, false);
  }
}

void KeyArrival::enqueue(std::span<const std::uint16_t> keys, bool together) {
  keys = keys.first(std::min(keys.size(), queue_room()));
  for (std::size_t i = 0; i < keys.size(); ++i)
    queue_.push_back({keys[i], together && i + 1 < keys.size()});
}

bool KeyArrival::deliver_queued(pc::Machine& machine) {
  if (machine.pending_keys() != 0) return false;
  // A group goes in whole: those that find the buffer full are dropped,
  // with the BIOS's beep, as headless types a group. Keys that the front
  // end takes for itself reach no buffer: the next is typed instead.
  bool pushed = false;
  while (!pushed && !queue_.empty()) {
    for (bool more = true; more && !queue_.empty();) {
      const Queued next = queue_.front();
      queue_.pop_front();
      pushed = push(machine, next.key_code) || pushed;
      more = next.with_next;
    }
  }
  return pushed;
}

bool KeyArrival::push(pc::Machine& machine, std::uint16_t key_code) {
  if (hook_ && !hook_(key_code)) return false;
  log_.add(key_code, machine.pending_keys() != 0);
  machine.push_key(key_code);
  return true;
}

}  // namespace host
