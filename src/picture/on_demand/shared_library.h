// A shared library opened the first time one of its functions is called,
// with all the functions its callers need looked up at once: libpng and
// giflib cost a process nothing until it writes a picture.
#pragma once

namespace picture::on_demand {

// Opens `soname` (once) and looks up `count` functions by `names` into
// `slots`. True when the library and every function were found; otherwise
// errno is ELIBACC and every later call returns false too.
bool load_library(const char* soname, const char* const* names, void** slots, int count);

}  // namespace picture::on_demand
