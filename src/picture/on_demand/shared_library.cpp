#include "picture/on_demand/shared_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace picture::on_demand {

bool load_library(const char* soname, const char* const* names, void** slots, int count) {
  return open_library(soname, names, slots, count) != nullptr;
}

void* open_library(const char* soname, const char* const* names, void** slots, int count) {
  errno = 0;
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // A limit that may pass is said as itself; anything else (no such
    // library, a broken one) is that the library cannot be had. dlopen
    // does not always leave its errno: its message ends with the reason.
    const int cause = errno;
    const char* text = dlerror();
    const std::string_view message = text ? text : "";
    errno = ELIBACC;
    for (const int passing : {EMFILE, ENFILE, ENOMEM, EAGAIN}) {
      if (cause == passing || message.ends_with(std::strerror(passing))) errno = passing;
    }
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    slots[i] = dlsym(library, names[i]);
    if (!slots[i]) {
      dlclose(library);
      errno = ELIBACC;
      return nullptr;
    }
  }
  return library;
}

}  // namespace picture::on_demand
