// The one rule for every name calbrix writes (pictures, screenshots,
// recordings): what stands at the name, followed through its symbolic
// links, says how it is written.
//   - A regular file is replaced whole: the new one is written beside it,
//     in its own directory, and renamed over it, so that links to it stay
//     and lead to the new file. A name with nothing there is made the same
//     way.
//   - Anything else is written into, never replaced: a device, a FIFO, a
//     socket, and a descriptor named in /proc (/dev/stdout, /dev/fd/N and
//     /proc/self/fd/N are such names, whatever the descriptor leads to).
//   - A link that leads nowhere, a directory, a directory that is not
//     there, and a file to be made or replaced in /dev, /proc or /sys are
//     refused: nothing is made there.
#pragma once

#include <string>

namespace picture {

struct OutputTarget {
  enum class Kind { refused, replace, write_into };
  Kind kind = Kind::refused;
  // replace: the directory entry that is replaced or made, its directory
  // made absolute with every link resolved. write_into: what is opened.
  std::string path;
  bool exists = false;  // replace: a file stands there now
  // write_into a descriptor of this process (/dev/fd/N): N, else -1.
  int descriptor = -1;
  std::string error;  // refused: why, as the end of a message
};

// What writing to `name` does, found without changing anything.
OutputTarget resolve_output(const std::string& name);

}  // namespace picture
