// A shared library opened the first time one of its functions is called,
// with all the functions its callers need looked up at once: libpng and
// giflib cost a process nothing until it writes a picture.
#pragma once

#include <iterator>

namespace picture::on_demand {

// Opens `soname` and looks up `count` functions by `names` into `slots`.
// True when the library and every function were found; otherwise errno
// says why: EMFILE, ENFILE, ENOMEM or EAGAIN for a limit that was reached
// (the open may work later), ELIBACC for anything else.
bool load_library(const char* soname, const char* const* names, void** slots, int count);
// The same for a library that is closed again once it has served
// (dlclose): its handle, or nullptr (errno as above).
void* open_library(const char* soname, const char* const* names, void** slots, int count);

// The slots of library `Soname`'s functions `Names`, looked up at the first
// call that finds them all; nullptr (errno as load_library leaves it) when
// the library or one of them could not be had, and the next call tries
// again: a picture that failed for want of descriptors or memory is
// written once they are there.
template <const char* Soname, const auto& Names>
void* const* functions() {
  constexpr int count = static_cast<int>(std::size(Names));
  static void* slots[count];
  static bool loaded = false;
  if (!loaded) loaded = load_library(Soname, Names, slots, count);
  return loaded ? slots : nullptr;
}

}  // namespace picture::on_demand
