// A name from the environment (TERM, a locale) as a message may print it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Printable ASCII as it is, every other byte '?', cut after `max_bytes`.
inline std::string printable_name(std::string_view name, std::size_t max_bytes = 40) {
  std::string out;
  for (char c : name.substr(0, max_bytes)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

}  // namespace host
