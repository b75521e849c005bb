// The CRT status register, port 3DAh: bit 0 is set while the beam is in a
// retrace (bit 3, the vertical retrace, follows it). The beam here alternates
// between display and retrace from one read to the next, so that "wait for
// the end, then the start of a retrace" takes a few reads and never hangs.
#pragma once

#include <cstdint>

namespace pc {

class CrtStatus {
 public:
  static constexpr std::uint8_t retrace_bits = 0x09;

  // Read before every cell stored on a colour adapter, so it is inline.
  std::uint8_t read() {
    ++reads_;
    retrace_ = !retrace_;
    return retrace_ ? retrace_bits : 0x00;
  }
  std::uint64_t reads() const { return reads_; }

 private:
  bool retrace_ = false;
  std::uint64_t reads_ = 0;
};

}  // namespace pc
