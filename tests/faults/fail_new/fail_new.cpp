// Preloaded into calbrix by the fault tests (LD_PRELOAD): operator new
// throws std::bad_alloc for any request of $CALBRIX_FAIL_NEW_FROM bytes or
// more, as it would with the memory gone. The PC's megabyte is the first
// such request, made once the terminal has been taken.
#include <cstdlib>
#include <new>

namespace {

std::size_t fail_from() {
  static const std::size_t bytes = [] {
    const char* value = std::getenv("CALBRIX_FAIL_NEW_FROM");
    return value ? std::strtoull(value, nullptr, 10) : 0;
  }();
  return bytes;
}

}  // namespace

void* operator new(std::size_t size) {
  if (fail_from() != 0 && size >= fail_from()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete[](void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
