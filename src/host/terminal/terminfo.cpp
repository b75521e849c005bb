#include "host/terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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
  if (!cur_term) return nullptr;
  char* str = tigetstr(capname);
  // (char*)-1 marks a name that is no string capability.
  if (str == reinterpret_cast<char*>(-1)) return nullptr;
  return str;
}

}  // namespace

TerminfoLoad terminfo_load() {
  int status = 0;
  errno = 0;
  // With a status to fill in, a failure is reported rather than printed.
  if (setupterm(nullptr, STDOUT_FILENO, &status) == OK && status == 1) return TerminfoLoad::loaded;
  // terminfo says "not found" also when it could not open the entry for
  // want of a descriptor; a descriptor that cannot be had now tells.
  const bool no_descriptor = [] {
    if (errno == EMFILE || errno == ENFILE) return true;
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
      ::close(probe);
      return false;
    }
    return errno == EMFILE || errno == ENFILE;
  }();
  return no_descriptor ? TerminfoLoad::too_many_open_files : TerminfoLoad::unknown_type;
}

void terminfo_unload() {
  // The entry in use stops being current as it is freed.
  if (cur_term) del_curterm(cur_term);
}

std::string terminfo_string(const char* capname) {
  return expanded(capability(capname));
}

std::string terminfo_string(const char* capname, int p1, int p2) {
  const char* str = capability(capname);
  if (!str) return {};
  return expanded(tiparm(str, p1, p2));
}

bool terminfo_flag(const char* capname) {
  return cur_term && tigetflag(capname) > 0;
}

int terminfo_number(const char* capname) {
  if (!cur_term) return -1;
  const int n = tigetnum(capname);
  return n >= 0 ? n : -1;
}

}  // namespace host
