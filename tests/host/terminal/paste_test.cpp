// Bracketed paste: the decoder's reading of pasted text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_sequences.h"

namespace {

using host::KeyDecoder;
using Keys = std::vector<std::uint16_t>;
using std::chrono::milliseconds;

const KeyDecoder::Clock::time_point t0{std::chrono::seconds(1000)};
const std::string start = "\x1B[200~", end = "\x1B[201~";

std::string names(const Keys& keys) {
  std::string out;
  for (std::uint16_t k : keys) out += (out.empty() ? "" : " ") + host::key_name(k);
  return out.empty() ? "(nothing)" : out;
}

void append(Keys& to, const Keys& more) {
  to.insert(to.end(), more.begin(), more.end());
}

struct PasteCase {
  const char* what;
  std::vector<std::string> reads;  // one millisecond apart
  std::string typed, pasted;       // key names
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.what;
}

class PasteTest : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, GivesTheTypedAndThePastedKeys) {
  const PasteCase& c = GetParam();
  KeyDecoder decoder(host::TerminalFamily::standard);
  Keys typed, pasted;
  auto now = t0;
  for (const std::string& bytes : c.reads) {
    append(typed, decoder.feed(bytes, now));
    append(pasted, decoder.take_pasted());
    now += milliseconds(1);
  }
  EXPECT_EQ(names(typed), c.typed);
  EXPECT_EQ(names(pasted), c.pasted);
  EXPECT_FALSE(decoder.in_paste());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PasteTest,
    testing::Values(
        PasteCase{"text_and_every_line_end",
                  {start + "a1\r2\n3\r\n4" + end},
                  "(nothing)",
                  "a 1 Enter 2 Enter 3 Enter 4"},
        // Controls, Esc and characters beyond ASCII have no key of their own.
        PasteCase{"what_has_no_key_is_left_out",
                  {start + "a\xc3\xa9\x01\x1B\x7F\tb" + end},
                  "(nothing)",
                  "a Tab b"},
        // An escape sequence inside the paste is text: its Esc is left out.
        PasteCase{
            "a_sequence_inside_is_text", {start + "\x1B[15~" + end}, "(nothing)", "key:1A5B 1 5 ~"},
        PasteCase{"keys_before_the_paste_are_typed", {"\x1B[15~" + start + "x" + end}, "F5", "x"},
        PasteCase{"keys_after_it_wait_behind_it",
                  {start + "x" + end + "\x1B[15~y"},
                  "(nothing)",
                  "x F5 y"},
        PasteCase{"the_start_split_across_reads", {"\x1B[20", "0~a" + end}, "(nothing)", "a"},
        PasteCase{"the_end_split_across_reads", {start + "ab\x1B[2", "01~"}, "(nothing)", "a b"},
        PasteCase{
            "cr_lf_split_across_reads", {start + "1\r", "\n2" + end}, "(nothing)", "1 Enter 2"},
        PasteCase{"a_stray_end_is_dropped_whole", {end + "7"}, "7", "(nothing)"}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.what); });

// A paste whose end never comes: a megabyte of it goes through without the
// decoder holding any back; the paste timeout's quiet ends it, and keys are
// keys again.
TEST(Paste, ThatNeverEndsHoldsNothingBackAndEndsWhenQuiet) {
  KeyDecoder decoder(host::TerminalFamily::standard);
  EXPECT_TRUE(decoder.feed(start, t0).empty());
  const std::string chunk(4096, '5');
  auto now = t0;
  for (int i = 0; i < 256; ++i) {
    now += milliseconds(1);
    EXPECT_TRUE(decoder.feed(chunk, now).empty());
    ASSERT_EQ(decoder.take_pasted().size(), chunk.size());
  }
  // The start of an end cut short waits for the rest, until the quiet ends
  // the paste; then it is dropped whole.
  EXPECT_TRUE(decoder.feed("\x1B[20", now).empty());
  ASSERT_TRUE(decoder.in_paste());
  EXPECT_EQ(decoder.deadline(), now + KeyDecoder::paste_timeout);
  EXPECT_TRUE(decoder.resolve(now + KeyDecoder::paste_timeout - milliseconds(1)).empty());
  EXPECT_TRUE(decoder.in_paste());
  now += KeyDecoder::paste_timeout;
  Keys typed = decoder.resolve(now);
  EXPECT_FALSE(decoder.in_paste());
  if (auto deadline = decoder.deadline()) append(typed, decoder.resolve(*deadline));
  append(typed, decoder.feed("\x1B[15~", now + milliseconds(2000)));
  EXPECT_EQ(names(typed), "F5");
  EXPECT_TRUE(decoder.take_pasted().empty());
}

// A paste that pauses on the way (a stalled link) goes on to its end, a
// pause just short of the timeout too: what comes after the pause is pasted
// text, and a key after the end waits behind it. The host wakes in the
// pause (for a message or the cursor's blink) and resolves nothing.
TEST(Paste, ThatPausesGoesOnToItsEnd) {
  for (const milliseconds pause :
       {milliseconds(1500), KeyDecoder::paste_timeout - milliseconds(1)}) {
    SCOPED_TRACE(pause.count());
    KeyDecoder decoder(host::TerminalFamily::standard);
    Keys typed = decoder.feed(start + "12", t0);
    ASSERT_EQ(decoder.deadline(), t0 + KeyDecoder::paste_timeout);
    append(typed, decoder.resolve(t0 + pause / 2));
    append(typed, decoder.feed("34" + end + "\x1B[15~", t0 + pause));
    EXPECT_EQ(names(typed), "(nothing)");
    EXPECT_EQ(names(decoder.take_pasted()), "1 2 3 4 F5");
    EXPECT_FALSE(decoder.in_paste());
  }
}

}  // namespace
