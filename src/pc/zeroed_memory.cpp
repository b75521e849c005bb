#include "pc/zeroed_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define CALBRIX_ANONYMOUS_MAPPING 1
#endif

namespace pc {

// On Linux an anonymous mapping: its pages are the kernel's zero page until
// written, and MADV_DONTNEED drops the written ones, which then read as
// zeros again. Elsewhere (the web build) calloc, and a clear writes zeros.
ZeroedMemory::ZeroedMemory(std::size_t bytes) : size_(bytes) {
#ifdef CALBRIX_ANONYMOUS_MAPPING
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
#else
  void* block = std::calloc(bytes, 1);
  if (!block) throw std::bad_alloc();
#endif
  bytes_ = static_cast<std::uint8_t*>(block);
}

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ZeroedMemory::~ZeroedMemory() {
  release();
}

void ZeroedMemory::clear() {
#ifdef CALBRIX_ANONYMOUS_MAPPING
  if (madvise(bytes_, size_, MADV_DONTNEED) == 0) return;
#endif
  std::memset(bytes_, 0, size_);
}

void ZeroedMemory::release() {
  if (!bytes_) return;
#ifdef CALBRIX_ANONYMOUS_MAPPING
  munmap(bytes_, size_);
#else
  std::free(bytes_);
#endif
  bytes_ = nullptr;
}

}  // namespace pc
