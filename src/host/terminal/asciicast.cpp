/*
 * Builds the text of a recording's lines. An event line is put together around one fixed point:
 * the time is written backwards from it and the rest forwards, so the time's length need not be
 * known first.
 */
#include "host/terminal/asciicast.h"

#include <cstring>

#include "host/json_string.h"

namespace host::asciicast {

char* put_time_before(char* end, std::uint64_t microseconds) {
  char* at = end;
  // The lowest digit comes first, moving left, and six places are written even when they are
  // zeros: 1234567 gives "[1.234567" and 5 gives "[0.000005".
  for (int digit = 0; digit < 6; ++digit) {
    *--at = static_cast<char>('0' + microseconds % 10);
    microseconds /= 10;
  }
  *--at = '.';
  // Runs at least once, so that a time below one second still has a 0 before the point.
  do {
    *--at = static_cast<char>('0' + microseconds % 10);
    microseconds /= 10;
  } while (microseconds > 0);
  *--at = '[';
  return at;
}

char* put_rest(EventKind kind, std::string_view json, char* out) {
  const std::string_view middle = kind == EventKind::output ? output_middle : resize_middle;
  for (const std::string_view part : {middle, json, line_end}) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  return out;
}

std::string event_line(std::uint64_t microseconds, EventKind kind, std::string_view json) {
  std::string line(time_room + rest_length(json), '\0');
  char* const time_end = line.data() + time_room;
  const char* const begin = put_time_before(time_end, microseconds);
  put_rest(kind, json, time_end);
  // A time shorter than time_room leaves zero bytes at the front, which must not reach the line.
  line.erase(0, static_cast<std::size_t>(begin - line.data()));
  return line;
}

std::string header_line(int width, int height, long long timestamp, std::string_view term) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(width) +
                     ", \"height\": " + std::to_string(height) +
                     ", \"timestamp\": " + std::to_string(timestamp) + ", \"env\": {\"TERM\": ";
  append_json_string(term, TextEncoding::utf8, line);
  line += "}}\n";
  return line;
}

}  // namespace host::asciicast
