// A block of memory that reads as zeros and becomes resident only where it
// is written: the PC's megabyte, of which the program and the BIOS touch a
// few pages (the vectors and the data area, the ROM, the text pages).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace pc {

static_assert(std::endian::native == std::endian::little,
              "the PC's words are stored as the host's own");

class ZeroedMemory {
 public:
  // Throws std::bad_alloc when the memory cannot be had.
  explicit ZeroedMemory(std::size_t bytes);
  ZeroedMemory(ZeroedMemory&& other) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;
  ~ZeroedMemory();

  std::uint8_t* data() const { return bytes_; }
  // The same memory as 16-bit words (the block is aligned for them).
  std::uint16_t* words() const { return reinterpret_cast<std::uint16_t*>(bytes_); }
  std::size_t size() const { return size_; }

  // Every byte zero again: the pages written are given back, so the cost is
  // that of the pages touched, not of the whole block.
  void clear();

 private:
  void release();

  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace pc
