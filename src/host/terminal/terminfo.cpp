#include "host/terminal/terminfo.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

// term.h defines a macro for every capability name (lines, columns, bell...),
// so it is included here only, where nothing else is.
#include <curses.h>
#include <term.h>

#include "picture/on_demand/shared_library.h"

namespace host {

namespace {

// libtinfo, opened for the terminal's description and closed again once
// calbrix has made from it every string it writes (terminfo_let_go): its
// 200 KiB of pages are no longer resident while calbrix runs. The library
// this build was compiled against.
#define CALBRIX_STRING(x) #x
#define CALBRIX_TINFO(major) "libtinfo.so." CALBRIX_STRING(major)
constexpr char tinfo_soname[] = CALBRIX_TINFO(NCURSES_VERSION_MAJOR);

constexpr const char* tinfo_names[] = {"setupterm", "del_curterm", "tigetstr", "tigetflag",
                                       "tigetnum",  "tiparm",      "tputs",    "cur_term"};
struct Tinfo {
  decltype(&::setupterm) setupterm;
  decltype(&::del_curterm) del_curterm;
  decltype(&::tigetstr) tigetstr;
  decltype(&::tigetflag) tigetflag;
  decltype(&::tigetnum) tigetnum;
  decltype(&::tiparm) tiparm;
  decltype(&::tputs) tputs;
  TERMINAL** cur_term;
};
static_assert(sizeof(Tinfo) == sizeof(void*) * std::size(tinfo_names));

void* tinfo_library = nullptr;
Tinfo tinfo{};
// The functions of terminfo_parameterized alive that call tiparm at each
// use, each copy counted: while there is one, the library stays open.
int tiparm_users = 0;
struct TiparmUser {
  TiparmUser() { ++tiparm_users; }
  TiparmUser(const TiparmUser&) { ++tiparm_users; }
  TiparmUser& operator=(const TiparmUser&) = default;
  ~TiparmUser() { --tiparm_users; }
};

// The entry in use, or nullptr: none loaded, or the library let go.
TERMINAL* current_entry() {
  return tinfo_library ? *tinfo.cur_term : nullptr;
}

// Under AddressSanitizer libtinfo stays mapped: the few kilobytes it keeps
// allocated after its entry is freed would read as leaks once the pages
// that point to them were gone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool unmap_tinfo = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool unmap_tinfo = false;
#else
constexpr bool unmap_tinfo = true;
#endif
#else
constexpr bool unmap_tinfo = true;
#endif

void close_tinfo() {
  if (!tinfo_library) return;
  // The entry in use stops being current as it is freed.
  if (TERMINAL* entry = *tinfo.cur_term) tinfo.del_curterm(entry);
  if (unmap_tinfo) dlclose(tinfo_library);
  tinfo_library = nullptr;
  tinfo = {};
}

std::string* output_target = nullptr;

int append_output(int c) {
  output_target->push_back(static_cast<char>(c));
  return c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The string without its delays ($<5>, $<100/>, $<2*>).
std::string without_delays(std::string_view str) {
  std::string out;
  for (std::size_t i = 0; i < str.size(); ++i) {
    if (str.substr(i, 2) == "$<") {
      const std::size_t end = str.find_first_not_of("0123456789.*/", i + 2);
      if (end != std::string_view::npos && str[end] == '>') {
        i = end;
        continue;
      }
    }
    out += str[i];
  }
  return out;
}

// Padding, as tputs gives it: pad characters where the terminal has them.
// Where it has none (npc) tputs sleeps instead, which here, with the bytes
// collected for a later write, would hold up calbrix and pace nothing (a
// crafted cup with $<2000> made the first frame take minutes): there the
// delays are left out.
std::string expanded(const char* str) {
  std::string out;
  if (!str) return out;
  // Delays are all that tputs acts on ($<5>, and leading digits where
  // ncurses was built for BSD's padding): a string without one is itself.
  if (!std::strstr(str, "$<") && !is_digit(str[0])) return str;
  if (tinfo.tigetflag("npc") > 0) return without_delays(str);
  output_target = &out;
  tinfo.tputs(str, 1, append_output);
  output_target = nullptr;
  return out;
}

const char* capability(const char* capname) {
  if (!current_entry()) return nullptr;
  char* str = tinfo.tigetstr(capname);
  // (char*)-1 marks a name that is no string capability.
  if (str == reinterpret_cast<char*>(-1)) return nullptr;
  return str;
}

bool is_variable(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What %[[:]flags][width[.precision]] may end with, as printf has it (%c
// too, which tiparm takes with a width).
bool is_conversion(char c) {
  return c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's' || c == 'c';
}

// A format of two parameters that holds nothing but characters and the
// parameters in decimal (%p1 %p2 %d, %i counting them from one, %%), as
// most cup and cuf strings are: its pieces, so that a string is made
// without tiparm's interpreter and printf. Nothing for any other format
// (delays, conditions, arithmetic, characters of a value...).
class DecimalFormat {
 public:
  static std::optional<DecimalFormat> of(std::string_view format) {
    DecimalFormat made;
    std::string text;
    std::array<int, 3> added{};              // what %i has added to each parameter so far
    std::vector<std::pair<int, int>> stack;  // a parameter, and what it had then
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        text += format[i];
        continue;
      }
      if (++i == format.size()) return std::nullopt;
      switch (format[i]) {
        case '%':
          text += '%';
          break;
        case 'i':
          ++added[1];
          ++added[2];
          break;
        case 'p': {
          if (i + 1 == format.size() || (format[i + 1] != '1' && format[i + 1] != '2')) {
            return std::nullopt;
          }
          const int parameter = format[++i] - '0';
          stack.emplace_back(parameter, added[static_cast<std::size_t>(parameter)]);
          break;
        }
        case 'd':
          if (stack.empty()) return std::nullopt;
          made.pieces_.push_back({std::move(text), stack.back().first, stack.back().second});
          stack.pop_back();
          text.clear();
          break;
        default:
          return std::nullopt;
      }
    }
    made.pieces_.push_back({std::move(text), 0, 0});
    return made;
  }

  std::string operator()(int p1, int p2) const {
    std::string out;
    for (const Piece& piece : pieces_) {
      out += piece.text;
      if (piece.parameter == 0) continue;
      std::array<char, 16> digits{};
      const int value = (piece.parameter == 1 ? p1 : p2) + piece.added;
      char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
      out.append(digits.data(), end);
    }
    return out;
  }

 private:
  struct Piece {
    std::string text;   // what comes before the number
    int parameter = 0;  // 1 or 2; 0 for none: the text that ends the string
    int added = 0;
  };
  std::vector<Piece> pieces_;
};

}  // namespace

std::string format_fault(std::string_view format) {
  constexpr std::string_view unfinished = "an unfinished code",
                             takes_string = "which takes a string where calbrix passes numbers";
  const auto fault = [&](std::size_t start, std::size_t end, std::string_view why) {
    return "has " + std::string(format.substr(start, end - start)) + ", " + std::string(why);
  };
  const auto skip = [&](std::size_t i, auto is_part) {
    while (i < format.size() && is_part(format[i])) ++i;
    return i;
  };
  for (std::size_t i = format.find('%'); i != std::string_view::npos; i = format.find('%', i)) {
    const std::size_t start = i++;
    const bool printf_form =
        i < format.size() && (format[i] == ':' || format[i] == '#' || format[i] == ' ' ||
                              format[i] == '.' || is_digit(format[i]));
    if (printf_form) {
      if (format[i] == ':') ++i;
      i = skip(i, [](char c) { return c == '-' || c == '+' || c == '#' || c == ' '; });
      i = skip(i, is_digit);
      if (i < format.size() && format[i] == '.') i = skip(i + 1, is_digit);
    }
    if (i == format.size()) return fault(start, i, unfinished);
    const char code = format[i++];
    if (code == 's' || code == 'l') return fault(start, i, takes_string);
    if (printf_form) {
      if (!is_conversion(code)) return fault(start, i, unfinished);
      continue;
    }
    // The codes with an operand: %p1 to %p9, %Pa and %ga (a to z, A to Z),
    // %'c', %{nn}. Any other takes its letter alone (%d, %i, %+, %?, %;...);
    // one that terminfo does not know, tiparm skips.
    std::size_t end = i;
    bool whole = true;
    if (code == 'p') {
      whole = i < format.size() && format[i] >= '1' && format[i] <= '9';
      end = i + 1;
    } else if (code == 'P' || code == 'g') {
      whole = i < format.size() && is_variable(format[i]);
      end = i + 1;
    } else if (code == '\'') {
      whole = i + 1 < format.size() && format[i + 1] == '\'';
      end = i + 2;
    } else if (code == '{') {
      end = skip(i, is_digit);
      whole = end < format.size() && format[end] == '}';
      ++end;
    }
    if (!whole) return fault(start, std::min(end, format.size()), unfinished);
    i = end;
  }
  return {};
}

TerminfoLoad terminfo_load() {
  if (!tinfo_library) {
    tinfo_library = picture::on_demand::open_library(tinfo_soname, tinfo_names,
                                                     reinterpret_cast<void**>(&tinfo),
                                                     static_cast<int>(std::size(tinfo_names)));
    if (!tinfo_library) {
      tinfo = {};
      return errno == EMFILE || errno == ENFILE ? TerminfoLoad::too_many_open_files
                                                : TerminfoLoad::no_library;
    }
  }
  int status = 0;
  errno = 0;
  // With a status to fill in, a failure is reported rather than printed.
  if (tinfo.setupterm(nullptr, STDOUT_FILENO, &status) == OK && status == 1) {
    return TerminfoLoad::loaded;
  }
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
  close_tinfo();
}

void terminfo_let_go() {
  if (tiparm_users == 0) close_tinfo();
}

const char* terminfo_library_name() {
  return tinfo_soname;
}

std::string terminfo_string(const char* capname) {
  return expanded(capability(capname));
}

// Every parameter terminfo has is given, so that a format that uses more
// than two reads zeros rather than whatever the call left.
std::string terminfo_string(const char* capname, int p1, int p2) {
  const char* str = capability(capname);
  if (!str || !format_fault(str).empty()) return {};
  return expanded(tinfo.tiparm(str, p1, p2, 0, 0, 0, 0, 0, 0, 0));
}

std::function<std::string(int, int)> terminfo_parameterized(const char* capname) {
  const char* str = capability(capname);
  if (!str || !format_fault(str).empty()) return {};
  const auto by_tiparm = [str, user = TiparmUser()](int p1, int p2) {
    return expanded(tinfo.tiparm(str, p1, p2, 0, 0, 0, 0, 0, 0, 0));
  };
  // Taken only where it makes what tiparm makes, at places that change the
  // number of digits.
  std::optional<DecimalFormat> decimal = DecimalFormat::of(str);
  constexpr std::array<std::pair<int, int>, 5> checks = {
      {{0, 0}, {8, 9}, {9, 99}, {24, 79}, {99, 998}}};
  for (const auto& [p1, p2] : checks) {
    if (decimal && (*decimal)(p1, p2) != by_tiparm(p1, p2)) decimal.reset();
  }
  if (decimal) return *decimal;
  return by_tiparm;
}

std::string terminfo_format_fault(const char* capname) {
  const char* str = capability(capname);
  return str ? format_fault(str) : std::string();
}

bool terminfo_flag(const char* capname) {
  return current_entry() && tinfo.tigetflag(capname) > 0;
}

int terminfo_number(const char* capname) {
  if (!current_entry()) return -1;
  const int n = tinfo.tigetnum(capname);
  return n >= 0 ? n : -1;
}

}  // namespace host
