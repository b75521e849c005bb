// The keys that bytes from a terminal give the PC: the terminal's decoder
// and the function-key fallback together, as the terminal host applies
// them. Every key that would reach the PC's buffer is collected in order
// instead, so that any number of them fits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/terminal_input.h"
#include "pc/machine.h"

namespace test_support {

class TerminalKeys {
 public:
  using Clock = host::TerminalInput::Clock;
  using Keys = std::vector<std::uint16_t>;

  explicit TerminalKeys(host::TerminalFamily family,
                        const std::vector<host::KeySequence>& terminfo = {},
                        std::chrono::milliseconds delay = host::KeyDecoder::default_escape_delay)
      : TerminalKeys(host::KeyDecoder(family, terminfo, delay)) {}
  explicit TerminalKeys(host::KeyDecoder decoder) : input_(std::move(decoder)) {
    input_.arrival().on_key([this](std::uint16_t key) {
      reached_.push_back(key);
      return false;
    });
  }

  Keys feed(std::string_view bytes, Clock::time_point now) {
    input_.read(machine_, bytes, now);
    input_.tick(machine_, now);
    return collected();
  }
  Keys resolve(Clock::time_point now) {
    input_.tick(machine_, now);
    return collected();
  }
  Keys finish() {
    input_.end(machine_);
    return collected();
  }
  std::optional<Clock::time_point> deadline() const { return input_.deadline(); }

 private:
  Keys collected() {
    while (input_.arrival().deliver_queued(machine_)) {
    }
    return std::exchange(reached_, {});
  }

  pc::Machine machine_;
  host::TerminalInput input_;
  Keys reached_;
};

}  // namespace test_support
