#include "host/terminal/user_locale.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/printable_text.h"

namespace host {

namespace {

struct Requested {
  const char* variable = nullptr;
  std::string_view name;
};

// The variable that decides the character set, as setlocale reads them.
Requested requested_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return {variable, value};
  }
  return {};
}

bool names_utf8(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

std::optional<std::string> take_user_locale() {
  // Only the character set: the other categories would be read from their
  // files for nothing (numbers and messages stay the C locale's).
  std::setlocale(LC_CTYPE, "");
  const Requested requested = requested_locale();
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
  if (utf8 || !requested.variable || !names_utf8(requested.name)) return std::nullopt;
  return "calbrix: the locale '" + printable_name(requested.name) + "' (from " +
         requested.variable +
         ") is not installed, so lines and symbols are drawn in ASCII; install it (Debian: "
         "dpkg-reconfigure locales) or use C.UTF-8";
}

}  // namespace host
