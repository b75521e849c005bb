// Whether two of the command line's file names name one file, so that one
// output would overwrite the other, or the script it was read from.
#pragma once

#include <string>

namespace app {

struct OutputName {
  std::string name;
  bool png_pattern = false;  // a --png pattern: %d stands for any snap's number
  bool input = false;        // read, not written: standard input is "-"
};

// Lexically and through the links and directories that exist now: "a.png",
// "./a.png" and "dir/../a.png" are one file, and "shot-%d.png" names
// "shot-3.png" among others. An output's own last component is not
// followed (a link or hard link there is replaced), unless both names are
// one device; the script, read, is followed.
bool name_the_same_file(const OutputName& a, const OutputName& b);

}  // namespace app
