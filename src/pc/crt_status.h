// The CRT status register, port 3DAh: bit 0 is set while the beam is in a
// retrace (bit 3, the vertical retrace, follows it). The beam here alternates
// between display and retrace from one read to the next (odd reads find a
// retrace), so that "wait for the end, then the start of a retrace" takes a
// few reads and never hangs. A polling loop is answered at once: how many
// reads it takes follows from the count so far.
#pragma once

#include <cstdint>

namespace pc {

class CrtStatus {
 public:
  static constexpr std::uint8_t retrace_bits = 0x09;

  std::uint8_t read() { return value_of(++reads_); }

  // What a loop that reads until (value & mask) == want gets: the reads it
  // takes are counted and the last value returned. One that no phase of the
  // beam ends (a mask without bits 0 and 3 and a want it never shows) would
  // poll for ever on a PC; it stops after one read here.
  std::uint8_t read_until(std::uint8_t mask, std::uint8_t want) {
    const bool retrace_ends = (retrace_bits & mask) == want;
    const bool display_ends = (0x00 & mask) == want;
    if (retrace_ends == display_ends) {
      ++reads_;  // the first read ends it, or none would
    } else {
      // The first read after this one of the parity that ends it.
      const std::uint64_t odd = retrace_ends ? 1 : 0;
      reads_ = ((reads_ + 2 - odd) & ~std::uint64_t{1}) | odd;
    }
    return value_of(reads_);
  }

  // `count` rounds of the wait before a synchronised store (read until bit
  // 0 reads 0, then until it reads 1), as `count` pairs of read_until would
  // make them; returns the last value read.
  std::uint8_t read_retrace_starts(std::uint64_t count) {
    if (count == 0) return value_of(reads_);
    reads_ = (reads_ | 1) + 2 * count;
    return retrace_bits;
  }

  std::uint64_t reads() const { return reads_; }

 private:
  static std::uint8_t value_of(std::uint64_t read) { return (read & 1) ? retrace_bits : 0x00; }

  std::uint64_t reads_ = 0;
};

}  // namespace pc
