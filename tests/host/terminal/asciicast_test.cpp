/*
 * Checks the text of asciicast recordings: the header line, and event lines made of a time, a kind
 * and a string that is already JSON.
 */
#include "host/terminal/asciicast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using host::asciicast::EventKind;

TEST(Asciicast, AnEventsTimeIsSecondsWithSixDigitsOfMicroseconds) {
  struct Case {
    std::uint64_t microseconds;
    const char* time;
  };
  for (const Case& c :
       {Case{0, "[0.000000"}, Case{7, "[0.000007"}, Case{1234567, "[1.234567"},
        Case{3600000000, "[3600.000000"}, Case{UINT64_MAX, "[18446744073709.551615"}}) {
    // The time is written backwards from end, so its start is returned; the extra byte holds the
    // null that EXPECT_STREQ needs. The largest time must still begin inside room.
    char room[host::asciicast::time_room + 1];
    char* const end = room + host::asciicast::time_room;
    *end = '\0';
    const char* const begin = host::asciicast::put_time_before(end, c.microseconds);
    EXPECT_GE(begin, room);
    EXPECT_STREQ(begin, c.time);
  }
}

TEST(Asciicast, AnEventLineIsTimeKindAndString) {
  EXPECT_EQ(host::asciicast::event_line(1500000, EventKind::output, R"("a\u001b")"),
            "[1.500000, \"o\", \"a\\u001b\"]\n");
  EXPECT_EQ(host::asciicast::event_line(20, EventKind::resize, R"("100x30")"),
            "[0.000020, \"r\", \"100x30\"]\n");
  const std::string json = R"("xy")";
  // Counts what follows the time, from the comma to the newline.
  EXPECT_EQ(host::asciicast::rest_length(json), std::string(", \"o\", \"xy\"]\n").size());
}

TEST(Asciicast, TheHeaderGivesSizeTimeAndTerm) {
  // Quotes in TERM are escaped, while UTF-8 bytes pass unchanged.
  EXPECT_EQ(host::asciicast::header_line(80, 25, 1700000000, "xterm-\"256\"\xC3\xA9"),
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": 1700000000, "
            "\"env\": {\"TERM\": \"xterm-\\\"256\\\"\xC3\xA9\"}}\n");
}

}  // namespace
