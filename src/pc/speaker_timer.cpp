#include "pc/speaker_timer.h"

#include "pc/bios_data_area.h"

namespace pc {

namespace {
constexpr int channel2 = 2;
constexpr std::uint8_t speaker_bits = port::speaker_bits;
// A command's read/load bits (5-4): low byte only, high byte only, or the low
// byte and then the high byte.
constexpr int access_low = 1, access_high = 2;
}  // namespace

void SpeakerTimer::write_command(std::uint8_t value) {
  // Bits 7-6 select the channel; only channel 2 (the speaker's) is wired.
  if ((value >> 6) != channel2) return;
  command_ = value;
  low_byte_next_ = true;
}

void SpeakerTimer::write_channel2(std::uint8_t value) {
  const int access = (command_ >> 4) & 3;
  if (access == access_low) {
    divisor_ = value;
  } else if (access == access_high) {
    divisor_ = static_cast<std::uint16_t>(value << 8);
  } else if (low_byte_next_) {
    low_byte_ = value;
    low_byte_next_ = false;
  } else {
    divisor_ = static_cast<std::uint16_t>(low_byte_ | (value << 8));
    low_byte_next_ = true;
  }
}

bool SpeakerTimer::write_port_b(std::uint8_t value) {
  const bool was_sounding = (port_b_ & speaker_bits) == speaker_bits;
  port_b_ = value;
  return !was_sounding && (value & speaker_bits) == speaker_bits;
}

double SpeakerTimer::frequency_hz() const {
  // A divisor of 0 counts 65536 steps.
  const double steps = divisor_ ? divisor_ : 65536.0;
  return pit_clock_hz / steps;
}

}  // namespace pc
