/*
 * Opens a shared library and resolves a list of names into the caller's table.
 */
#include "picture/on_demand/shared_library.h"

#include <dlfcn.h>

#include <cerrno>

namespace picture::on_demand {

bool load_library(const char* soname, const char* const* names, void** slots, int count) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library) {
    for (int i = 0; i < count; ++i) {
      slots[i] = dlsym(library, names[i]);
      // One missing name fails the whole load, so functions never returns a half-filled table.
      if (!slots[i]) {
        library = nullptr;
        break;
      }
    }
  }
  if (!library) errno = ELIBACC;
  return library != nullptr;
}

}  // namespace picture::on_demand
