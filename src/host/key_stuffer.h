// Pasted text (and a replayed session) typed as a person would type it:
// the terminal and the web page both type a paste this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "pc/machine.h"

namespace host {

// Holds the keys of a paste and types them one at a time, each only when the
// program waits for a key with nothing pending, so that neither the BIOS
// buffer's 15 places nor the program's flushes lose any of it. Keys typed
// while a paste is still being typed queue behind it, in order.
class KeyStuffer {
 public:
  // The host reads no more input while fewer places than a read can fill
  // are free: the rest of a long paste waits in the terminal meanwhile.
  static constexpr std::size_t capacity = std::size_t{1} << 16;

  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  std::size_t room() const { return capacity - keys_.size(); }
  // The key type_next() types next; only when not empty().
  std::uint16_t next() const { return keys_.front(); }

  // Keys beyond the room are dropped.
  void add(std::span<const std::uint16_t> keys);
  // At a keyboard wait: the next key into the PC's empty buffer. False when
  // there is none, or when the program has not taken the last one yet.
  bool type_next(pc::Machine& machine);

 private:
  std::deque<std::uint16_t> keys_;
};

}  // namespace host
