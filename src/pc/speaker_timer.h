// The speaker's side of the PC: channel 2 of the programmable interval timer
// (ports 43h and 42h) and system control port B (61h), whose bits 0 and 1
// open the timer's gate and feed its output to the speaker.
#pragma once

#include <cstdint>

namespace pc {

class SpeakerTimer {
 public:
  // Port 43h: a command byte; only channel 2's commands are taken.
  void write_command(std::uint8_t value);
  // Port 42h: the divisor, a byte at a time as the last command asked.
  void write_channel2(std::uint8_t value);
  // Port 61h. True when this write opens the gate: a tone starts.
  bool write_port_b(std::uint8_t value);
  std::uint8_t port_b() const { return port_b_; }

  std::uint16_t divisor() const { return divisor_; }
  // The pitch of channel 2's square wave.
  double frequency_hz() const;

 private:
  std::uint8_t port_b_ = 0;
  std::uint8_t command_ = 0;
  bool low_byte_next_ = true;
  std::uint8_t low_byte_ = 0;
  std::uint16_t divisor_ = 0;
};

}  // namespace pc
