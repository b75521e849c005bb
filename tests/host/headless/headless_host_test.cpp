/*
 * Runs a small echo program on the emulated machine under the headless host, and checks both the
 * snapshots written and the waits at which scripted keys arrive. Most tests go through run, which
 * parses a script, lets run_headless write to a temporary file and returns the status with the
 * text read back. The helpers after it cut that text into lines and 26-line snapshots. The
 * expected screens rest on the program's fixed cells in row 0 and its echo in row 1, so a change
 * to the program changes them too. The input-end and failed-write tests set up their own host or
 * output file.
 */
#include "host/headless/headless_host.h"
#include "host/key_notation/key_script_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A program of the tests' own: a few fixed cells on row 0, then every key
// read is echoed on row 1 with the cursor after it. Keys are read with
// int 16h 00h, so each read with nothing pending is a keyboard wait.
struct EchoProgram {
  // The count is taken after the key has left the buffer, so three keys typed ahead give 2, 1, 0.
  std::vector<int> pending_after_read;  // keystrokes still waiting after each read

  // The loop has no exit of its own: a run ends from within a machine call, once the script has no
  // more keys to give.
  int operator()(pc::Machine& m) {
    // Asked of the machine, not fixed, so that the same program also runs on the monochrome
    // adapter.
    const std::uint16_t seg = m.displayed_segment();
    // Character and attribute pairs. They include control codes, the quote and backslash that JSON
    // must escape, and bytes above 7Fh that become several bytes of UTF-8.
    const std::uint8_t row0[][2] = {{0x01, 0x1F}, {0x7F, 0x70}, {0x00, 0x07}, {'"', 0x8C},
                                    {'\\', 0x07}, {0xC9, 0x0E}, {0xFF, 0xFF}};
    for (std::uint16_t i = 0; i < std::size(row0); ++i) {
      m.write_byte(seg, static_cast<std::uint16_t>(2 * i), row0[i][0]);
      m.write_byte(seg, static_cast<std::uint16_t>(2 * i + 1), row0[i][1]);
    }
    for (std::uint8_t col = 0;; ++col) {
      pc::RegisterBlock regs;
      regs.set_ah(0x00);
      m.software_interrupt(0x16, regs);
      pending_after_read.push_back(m.pending_keys());
      const std::uint8_t ch = regs.al();
      // h and b act and are echoed as well, so the script "a h" leaves "ah" on row 1.
      if (ch == 'h') hide_cursor(m);
      if (ch == 'b') beep(m);
      // Row 0 takes 80 cells of two bytes, so row 1 begins at offset 160.
      m.write_byte(seg, static_cast<std::uint16_t>(160 + 2 * col), ch);
      pc::RegisterBlock move;
      move.set_ah(0x02);
      move.set_dh(1);
      move.set_dl(static_cast<std::uint8_t>(col + 1));
      m.software_interrupt(0x10, move);
    }
  }

  static void hide_cursor(pc::Machine& m) {
    pc::RegisterBlock regs;
    regs.set_ah(0x01);
    // CH is 2Ch and CL 0Dh, which snapshots report as shape 44,13. Bit 5 of CH is what hides the
    // cursor.
    regs.cx = 0x2C0D;
    m.software_interrupt(0x10, regs);
  }
  static void beep(pc::Machine& m) {
    // Selects channel 2, low byte then high byte, square wave. The two writes that follow must
    // keep that order to give the divisor 018Eh.
    m.out_byte(pc::port::timer_command, 0xB6);
    m.out_byte(pc::port::timer_channel2, 0x8E);
    m.out_byte(pc::port::timer_channel2, 0x01);
    // Bits 0 and 1 open the timer gate and the speaker. The port is read first to keep its other
    // bits; on and then off again counts as one beep.
    m.out_byte(pc::port::system_control_b, m.in_byte(pc::port::system_control_b) | 3);
    m.out_byte(pc::port::system_control_b, m.in_byte(pc::port::system_control_b) & 0xFC);
  }
};

struct RunOutput {
  int status = -1;
  std::string out;
};

// A caller that passes its own program can look at pending_after_read afterwards; otherwise a
// local one serves.
RunOutput run(const std::string& script_text, host::SnapshotFormat format,
              pc::Adapter adapter = pc::Adapter::color, EchoProgram* program = nullptr) {
  host::KeyScript script;
  const auto error = host::parse_key_script(script_text, script);
  EXPECT_FALSE(error.has_value());
  EchoProgram own;
  EchoProgram& echo = program ? *program : own;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  RunOutput result;
  host::HeadlessOptions options;
  options.adapter = adapter;
  options.format = format;
  // The lambda refers to echo, so the counts land in the caller's program and not in a copy.
  result.status = host::run_headless(
      options, script, [&](pc::Machine& m) { return echo(m); }, file.get());
  // A stream just written to must be repositioned before it is read.
  std::rewind(file.get());
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) result.out.append(buffer, n);
  return result;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // getline returns an unfinished last line like any other, so the final newline is checked
  // separately.
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return lines;
}

std::size_t code_points(const std::string& s) {
  std::size_t n = 0;
  // Skips UTF-8 continuation bytes (10xxxxxx): the three bytes of ☺ count as one.
  for (const char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

// The text snapshots of a run: 26 lines each.
std::vector<std::vector<std::string>> text_snapshots(const std::string& out) {
  const auto lines = lines_of(out);
  EXPECT_EQ(lines.size() % 26, 0u);
  std::vector<std::vector<std::string>> snaps;
  // Stops before an incomplete last group, so the iterators stay in range even when the check
  // above has failed.
  for (std::size_t i = 0; i + 26 <= lines.size(); i += 26) {
    snaps.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                       lines.begin() + static_cast<std::ptrdiff_t>(i + 26));
  }
  return snaps;
}

TEST(TextSnapshot, ShowsThePageAsGlyphsAndTheCursorLine) {
  const RunOutput result = run("a h snap", host::SnapshotFormat::text);
  EXPECT_EQ(result.status, 0);
  const auto snaps = text_snapshots(result.out);
  ASSERT_EQ(snaps.size(), 2u);  // the snap and the final snapshot
  for (const auto& snap : snaps) {
    for (int row = 0; row < 25; ++row) EXPECT_EQ(code_points(snap[row]), 80u) << row;
  }
  // Seven glyphs and 73 spaces make the 80 columns; the zero byte shows as a space, FFh as a
  // no-break space.
  EXPECT_EQ(snaps[0][0], "☺⌂ \"\\╔\u00A0" + std::string(73, ' '));
  EXPECT_EQ(snaps[0][1], "ah" + std::string(78, ' '));
  EXPECT_EQ(snaps[0][24], std::string(80, ' '));
  EXPECT_EQ(snaps[0][25], "@ cursor 1,2 hidden shape 44,13 beeps 0");
  // No key came between the snap and the end.
  EXPECT_EQ(snaps[1], snaps[0]);
}

// A snap is taken at a keyboard wait, before the next keystroke arrives.
TEST(TextSnapshot, SnapComesBeforeTheNextKeystroke) {
  const auto snaps = text_snapshots(run("snap a snap b b", host::SnapshotFormat::text).out);
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0][1], std::string(80, ' '));
  EXPECT_EQ(snaps[0][25], "@ cursor 0,0 visible shape 6,7 beeps 0");
  EXPECT_EQ(snaps[1][1].substr(0, 2), "a ");
  EXPECT_EQ(snaps[1][25], "@ cursor 1,1 visible shape 6,7 beeps 0");
  EXPECT_EQ(snaps[2][1].substr(0, 4), "abb ");
  EXPECT_EQ(snaps[2][25], "@ cursor 1,3 visible shape 6,7 beeps 2");
}

TEST(TextSnapshot, MonochromeShowsThePageAtB000) {
  const auto snaps = text_snapshots(run("a", host::SnapshotFormat::text, pc::Adapter::mono).out);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0][1].substr(0, 2), "a ");
  EXPECT_EQ(snaps[0][25], "@ cursor 1,1 visible shape 11,12 beeps 0");
}

// Keys in brackets arrive at one wait; others one wait each.
TEST(HeadlessHost, GroupsArriveAsTypeAhead) {
  EchoProgram program;
  run("[a b c] d [e f]", host::SnapshotFormat::text, pc::Adapter::color, &program);
  // [a b c] gives 2, 1, 0, then d gives 0, and [e f] gives 1, 0.
  EXPECT_EQ(program.pending_after_read, (std::vector<int>{2, 1, 0, 0, 1, 0}));
}

// The BIOS buffer holds 15 keystrokes; a longer group loses the rest.
TEST(HeadlessHost, OverlongGroupFillsTheBuffer) {
  EchoProgram program;
  const auto snaps = text_snapshots(
      run("[\"abcdefghijklmnopqrst\"]", host::SnapshotFormat::text, pc::Adapter::color, &program)
          .out);
  ASSERT_EQ(program.pending_after_read.size(), 15u);
  // Of the 20 letters, a to o fit; reading a leaves 14, and p to t never reach the screen.
  EXPECT_EQ(program.pending_after_read.front(), 14);
  EXPECT_EQ(snaps.back()[1].substr(0, 16), "abcdefghijklmno ");
}

// A host whose script is used up keeps reporting the end of input.
TEST(HeadlessHost, InputStaysEnded) {
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script("a", script).has_value());
  host::HeadlessHost host(script, host::SnapshotFormat::text, nullptr);
  pc::Machine machine(pc::Adapter::color, &host);
  EXPECT_TRUE(host.wait_for_input(machine));
  EXPECT_FALSE(host.wait_for_input(machine));
  EXPECT_FALSE(host.wait_for_input(machine));
  // The one key delivered by the first wait is still unread, and the ended waits added none.
  EXPECT_EQ(machine.pending_keys(), 1);
}

TEST(JsonSnapshot, HasEveryFieldInOrder) {
  const auto lines = lines_of(run("a snap b h", host::SnapshotFormat::json).out);
  ASSERT_EQ(lines.size(), 2u);

  std::string blank_row = "\"" + std::string(80, ' ') + "\"";
  std::string screen =
      "\"☺⌂ \\\"\\\\╔\u00A0" + std::string(73, ' ') + "\",\"a" + std::string(79, ' ') + "\"";
  std::string plain_attrs = "\"";
  for (int i = 0; i < 80; ++i) plain_attrs += "07";
  plain_attrs += "\"";
  // Row 0's seven attributes as two hexadecimal digits each; the other 73 cells keep 07.
  std::string attrs = "\"1F70078C070EFF";
  for (int i = 7; i < 80; ++i) attrs += "07";
  attrs += "\"," + plain_attrs;
  for (int row = 2; row < 25; ++row) {
    screen += "," + blank_row;
    attrs += "," + plain_attrs;
  }
  // Comparing the whole line fixes the order of the fields and the absence of spaces between them.
  EXPECT_EQ(lines[0], "{\"screen\":[" + screen + "],\"attr\":[" + attrs +
                          "],\"cursor\":{\"row\":1,\"col\":1,\"start\":6,\"end\":7,"
                          "\"visible\":true},\"beeps\":0,\"ended\":false}");

  const std::string final_tail =
      "],\"cursor\":{\"row\":1,\"col\":3,\"start\":44,\"end\":13,\"visible\":false},"
      "\"beeps\":1,\"ended\":true}";
  // Without this, the subtraction below could wrap around on a short line.
  ASSERT_GT(lines[1].size(), final_tail.size());
  EXPECT_EQ(lines[1].substr(lines[1].size() - final_tail.size()), final_tail);
  EXPECT_NE(lines[1].find(",\"abh" + std::string(77, ' ') + "\","), std::string::npos);
}

TEST(HeadlessHost, ReportsAFailedWrite) {
  // /dev/full can be opened, but writing to it fails as on a full disk.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"), &std::fclose);
  if (!full) GTEST_SKIP() << "no /dev/full";
  host::KeyScript script;
  EchoProgram program;
  testing::internal::CaptureStderr();
  // Even an empty script ends in a final snapshot, so there is output that can fail.
  const int status = host::run_headless(
      {}, script, [&](pc::Machine& m) { return program(m); }, full.get());
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("cannot write"), std::string::npos);
}

}  // namespace
