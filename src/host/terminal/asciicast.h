// The lines of an asciicast v2 recording: a header (version 2, the
// terminal's size, the time, TERM), then one line per event,
// [seconds, "o", "bytes written to the terminal"] or [seconds, "r", "WxH"].
// The recording and the crash restore both write their lines with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::asciicast {

enum class EventKind { output, resize };

// The most an event's time takes: "[", the seconds (the largest 64-bit
// count of microseconds has 20 digits, 14 of them seconds), "." and six
// digits of microseconds.
inline constexpr std::size_t time_room = 1 + 14 + 1 + 6;

// Writes an event's time, "[S.UUUUUU", so that it ends right before `end`,
// and returns where it begins. It neither allocates nor calls the C
// library, so that a signal handler may use it.
char* put_time_before(char* end, std::uint64_t microseconds);

// What follows an event's time: the kind, then the JSON string, then this.
inline constexpr std::string_view output_middle = ", \"o\", ";
inline constexpr std::string_view resize_middle = ", \"r\", ";
inline constexpr std::string_view line_end = "]\n";
static_assert(output_middle.size() == resize_middle.size());

// The length of an event line after its time, for `json` (a JSON string,
// quotes included).
constexpr std::size_t rest_length(std::string_view json) {
  return output_middle.size() + json.size() + line_end.size();
}
// Writes the event line after its time (`, "o", `, `json`, `]` and the line
// end) at `out`, which has room for rest_length(json) bytes; returns its end.
char* put_rest(EventKind kind, std::string_view json, char* out);

// A whole event line.
std::string event_line(std::uint64_t microseconds, EventKind kind, std::string_view json);

// The header line; `term` as TERM gives it.
std::string header_line(int width, int height, long long timestamp, std::string_view term);

}  // namespace host::asciicast
