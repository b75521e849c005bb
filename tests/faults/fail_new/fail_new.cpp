// Preloaded into calbrix by the fault tests (LD_PRELOAD): any request for
// $CALBRIX_FAIL_NEW_FROM bytes or more fails, as it would with the memory
// gone: operator new throws std::bad_alloc and an anonymous mapping returns
// MAP_FAILED (the PC's megabyte is a mapping, or operator new under
// the sanitizers). The PC's megabyte is the first such request, made
// once the terminal has been taken.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

// Read at every request: a mapping may be asked for before the
// environment is set up (by the sanitizers' start), when a value kept would
// stay 0.
std::size_t fail_from() {
  const char* value = std::getenv("CALBRIX_FAIL_NEW_FROM");
  return value ? std::strtoull(value, nullptr, 10) : 0;
}

bool fails(std::size_t size) {
  return fail_from() != 0 && size >= fail_from();
}

}  // namespace

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd,
                      off_t offset) {
  using Mmap = void* (*)(void*, std::size_t, int, int, int, off_t);
  static const auto next = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
  if ((flags & MAP_ANONYMOUS) && fails(length)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return next(address, length, protection, flags, fd, offset);
}

void* operator new(std::size_t size) {
  if (fails(size)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

// The forms that return null rather than throw (std::stable_sort's buffer
// comes from them): replaced as well, so that all that is given comes from
// malloc, and under the sanitizers no block from their own new meets the
// free below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (fails(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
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
