// Reading calbrix's snapshots back in the end-to-end tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr std::size_t text_snapshot_lines = screen_rows + 1;

// The lines of a text, without their ends; a last line without an end counts.
inline std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Characters of a UTF-8 text (its bytes that do not continue a sequence).
inline std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

}  // namespace e2e
