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
// "shot-3.png" among others. Outputs are followed through their links as
// they are written (picture/files/output_target.h): two links to one file
// are one output, two hard links of it are two (each is replaced on its
// own), and two names of one device or descriptor are one, apart from
// /dev/null, which takes anything. The script is read through its links
// and hard links.
bool name_the_same_file(const OutputName& a, const OutputName& b);

// Whether the output is where standard output goes now (/dev/stdout, or
// the file the shell opened on it), which the text snapshots take.
bool names_standard_output(const OutputName& output);

}  // namespace app
