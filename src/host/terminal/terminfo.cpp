#include "host/terminal/terminfo.h"

// term.h defines a macro for every capability name (lines, columns, bell...),
// so it is included here only, where nothing else is.
#include <curses.h>
#include <term.h>

namespace host {

namespace {

std::string* output_target = nullptr;

int append_output(int c) {
  output_target->push_back(static_cast<char>(c));
  return c;
}

std::string expanded(const char* str) {
  std::string out;
  if (!str) return out;
  output_target = &out;
  tputs(str, 1, append_output);
  output_target = nullptr;
  return out;
}

const char* capability(const char* capname) {
  char* str = tigetstr(capname);
  // (char*)-1 marks a name that is no string capability.
  if (str == reinterpret_cast<char*>(-1)) return nullptr;
  return str;
}

}  // namespace

std::string terminfo_string(const char* capname) {
  return expanded(capability(capname));
}

std::string terminfo_string(const char* capname, int p1, int p2) {
  const char* str = capability(capname);
  if (!str) return {};
  return expanded(tiparm(str, p1, p2));
}

}  // namespace host
