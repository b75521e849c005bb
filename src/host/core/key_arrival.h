// When each key reaches the PC: one rule for every front end that people
// type into, so that the same keys at the same moments give the program the
// same keystrokes in the terminal and on the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "host/core/function_key_fallback.h"
#include "host/core/session_log.h"
#include "pc/machine.h"

namespace host {

// A key as a front end's input gives it: its BIOS key code and the moment
// it came, in milliseconds on the front end's steady clock.
struct TimedKey {
  std::uint16_t key_code = 0;
  double at_ms = 0;
};

// Keys come in three ways:
// - typed: a key that the function-key fallback lets through as it came goes
//   into the BIOS buffer at once, as the keyboard interrupt would put it, so
//   that keys typed while the program is busy are type-ahead, as on the PC.
//   The keys that the fallback gives after it has held an Esc (the Esc and
//   what followed it, or the function key they make) are each a keystroke
//   of their own: they wait in the queue, never pending together, or the
//   program's flush of type-ahead would drop all but the first.
// - pasted (and the keys of a replayed session): queued, each typed when
//   the program waits for a key with nothing pending, so that neither the
//   BIOS buffer's 15 places nor the program's flushes lose any of it.
// - replayed in groups: a group goes in together, as it came (type-ahead).
// Keys typed while the queue holds keys wait behind them, in order.
class KeyArrival {
 public:
  // Keys beyond this many queued are dropped; a front end reads no more
  // input while it has less room than a read can fill.
  static constexpr std::size_t queue_capacity = std::size_t{1} << 16;

  // Called for each key as it is about to reach the PC; false keeps it
  // from the PC (a key the front end takes for itself, such as the
  // terminal's screenshot key).
  using KeyHook = std::function<bool(std::uint16_t key_code)>;

  // `fallback_window_ms`: how long each key of the function-key fallback
  // may follow the one before.
  explicit KeyArrival(double fallback_window_ms = FunctionKeyFallback::window_ms)
      : fallback_(fallback_window_ms) {}
  void on_key(KeyHook hook) { hook_ = std::move(hook); }

  // A key from the keyboard, at the moment it came; keys must come in the
  // order of their moments.
  void typed(pc::Machine& machine, TimedKey key);
  // What the passing of time decides: call at deadline().
  void expire(double now_ms);
  // When expire() has something to decide, if anything.
  std::optional<double> deadline() const { return fallback_.deadline(); }
  // Input has ended: an Esc still held is the Esc key.
  void finish();

  // Keys to type one at a time, behind those queued.
  void pasted(std::span<const std::uint16_t> keys);
  // Keys that go into the buffer together, at a wait with nothing pending,
  // behind those queued.
  void grouped(std::span<const std::uint16_t> keys);

  // At a keyboard wait with nothing pending: the next queued key (or
  // group) into the buffer. False when none went in: nothing is queued, or
  // the program has not taken the last one yet.
  bool deliver_queued(pc::Machine& machine);
  bool queue_empty() const { return queue_.empty(); }
  std::size_t queue_room() const { return queue_capacity - queue_.size(); }

  // Every key that has reached the PC's buffer, in order.
  const SessionLog& log() const { return log_; }

 private:
  struct Queued {
    std::uint16_t key_code;
    bool with_next;  // the next goes into the buffer with this one
  };
  void arrive(pc::Machine& machine, std::uint16_t key_code);
  void enqueue(std::span<const std::uint16_t> keys, bool together);
  bool push(pc::Machine& machine, std::uint16_t key_code);

  FunctionKeyFallback fallback_;
  std::deque<Queued> queue_;
  SessionLog log_;
  KeyHook hook_;
};

}  // namespace host
