// The headless front end and the command line, as scripts and tools use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calbrix_process.h"
#include "json_reader.h"
#include "snapshot_text.h"
#include "support/picture_reader.h"
#include "support/temp_dir.h"

namespace {

using e2e::JsonValue;
using e2e::ProcessResult;
using e2e::run_calbrix;

std::vector<std::string> headless(std::vector<std::string> args) {
  args.insert(args.begin(), "--headless");
  return args;
}

void expect_clean_exit(const ProcessResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Each byte is printable ASCII: nothing can act on a terminal.
bool printable_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    return static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) <= 0x7E;
  });
}

// A usage or script error: one line on standard error, nothing run.
void expect_usage_error(const ProcessResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(), '\n');
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("calbrix: ")) << r.err;
  EXPECT_TRUE(printable_ascii(r.err.substr(0, r.err.size() - 1))) << r.err;
}

bool is_integer(const JsonValue& v) {
  return v.type == JsonValue::Type::number && !v.number.empty() &&
         std::all_of(v.number.begin(), v.number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks one JSON snapshot line against the format, field by field.
JsonValue expect_json_snapshot(const std::string& line, bool ended) {
  std::string error;
  const auto parsed = e2e::parse_json(line, &error);
  EXPECT_TRUE(parsed.has_value()) << error;
  if (!parsed) return {};
  const JsonValue& snap = *parsed;
  EXPECT_EQ(snap.type, JsonValue::Type::object);
  EXPECT_EQ(snap.keys(),
            (std::vector<std::string>{"screen", "attr", "cursor", "beeps", "registers", "base",
                                      "word", "func", "divisions_by_zero", "ended"}));

  const JsonValue* screen = snap.find("screen");
  const JsonValue* attr = snap.find("attr");
  const JsonValue* cursor = snap.find("cursor");
  const JsonValue* beeps = snap.find("beeps");
  const JsonValue* ended_value = snap.find("ended");
  if (!screen || !attr || !cursor || !beeps || !ended_value) return snap;

  EXPECT_EQ(screen->type, JsonValue::Type::array);
  EXPECT_EQ(screen->array.size(), 25u);
  for (const JsonValue& row : screen->array) {
    EXPECT_EQ(row.type, JsonValue::Type::string);
    EXPECT_EQ(e2e::code_points(row.string), 80u) << row.string;
  }
  EXPECT_EQ(attr->array.size(), 25u);
  for (const JsonValue& row : attr->array) {
    EXPECT_EQ(row.type, JsonValue::Type::string);
    EXPECT_EQ(row.string.size(), 160u);
    EXPECT_EQ(row.string.find_first_not_of("0123456789ABCDEF"), std::string::npos) << row.string;
  }
  EXPECT_EQ(cursor->keys(), (std::vector<std::string>{"row", "col", "start", "end", "visible"}));
  for (const char* field : {"row", "col", "start", "end"}) {
    const JsonValue* v = cursor->find(field);
    EXPECT_TRUE(v && is_integer(*v)) << field;
  }
  const JsonValue* visible = cursor->find("visible");
  EXPECT_TRUE(visible && visible->type == JsonValue::Type::boolean);
  EXPECT_TRUE(is_integer(*beeps));
  if (const JsonValue* registers = snap.find("registers")) {
    EXPECT_EQ(registers->array.size(), 3u);
    for (const JsonValue& r : registers->array) EXPECT_TRUE(is_integer(r));
  }
  for (const char* field : {"base", "word", "func"}) {
    const JsonValue* v = snap.find(field);
    EXPECT_TRUE(v && v->type == JsonValue::Type::string) << field;
  }
  EXPECT_EQ(ended_value->type, JsonValue::Type::boolean);
  EXPECT_EQ(ended_value->boolean, ended);
  return snap;
}

std::string cursor_field(const JsonValue& snap, const char* field) {
  const JsonValue* cursor = snap.find("cursor");
  const JsonValue* v = cursor ? cursor->find(field) : nullptr;
  if (!v) return "";
  return v->type == JsonValue::Type::boolean ? (v->boolean ? "true" : "false") : v->number;
}

TEST(HeadlessJson, SnapAndFinalSnapshotAreValidJsonLines) {
  const ProcessResult r = run_calbrix(headless({"--keys", "snap", "--format", "json"}));
  expect_clean_exit(r);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  const auto lines = e2e::split_lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  expect_json_snapshot(lines[0], false);
  const JsonValue last = expect_json_snapshot(lines[1], true);
  // After the end of input the program has shut down as on quitting.
  EXPECT_EQ(cursor_field(last, "row"), "18");
  EXPECT_EQ(cursor_field(last, "col"), "0");
  EXPECT_EQ(cursor_field(last, "start"), "6");
  EXPECT_EQ(cursor_field(last, "end"), "7");
  EXPECT_EQ(cursor_field(last, "visible"), "true");
}

// The registers as the program holds them, and the status line's texts as
// it shows them, at each snap and at the end.
TEST(HeadlessJson, CarriesTheRegistersAsNumbers) {
  const ProcessResult r = run_calbrix(headless(
      {"--keys", R"(snap "1234" Enter "5678" Enter F3 snap S-F3 snap F2 snap F7 snap Enter snap)",
       "--format", "json"}));
  expect_clean_exit(r);
  const auto lines = e2e::split_lines(r.out);
  ASSERT_EQ(lines.size(), 7u);
  struct Expected {
    std::vector<std::string> registers;
    std::string base, word, func;
  };
  const Expected expected[] = {
      // A blank FUNC is "", whether the program wrote four blanks (at the
      // start, the base key) or three (Ret Wrd).
      {{"0", "0", "0"}, "16", "1", ""},
      {{"4660", "22136", "26796"}, "16", "1", "ADD"},       // 1234h + 5678h = 68ACh
      {{"4660", "22136", "4294949820"}, "16", "1", "SUB"},  // 1234h - 5678h, unsigned
      {{"4660", "22136", "4294949820"}, "10", "1", ""},     // the base key blanks FUNC
      {{"4660", "22136", "22140"}, "10", "1", " OR"},  // 1234h OR 5678h = 567Ch, its blank kept
      {{"4660", "22136", "22140"}, "10", "2", ""},     // and so does Ret Wrd
      {{"4660", "22136", "22140"}, "10", "2", ""},
  };
  for (std::size_t s = 0; s < lines.size(); ++s) {
    const JsonValue snap = expect_json_snapshot(lines[s], s + 1 == lines.size());
    const JsonValue* registers = snap.find("registers");
    ASSERT_TRUE(registers) << lines[s];
    std::vector<std::string> numbers;
    for (const JsonValue& v : registers->array) numbers.push_back(v.number);
    EXPECT_EQ(numbers, expected[s].registers) << "snapshot " << s;
    EXPECT_EQ(snap.find("base")->string, expected[s].base) << "snapshot " << s;
    EXPECT_EQ(snap.find("word")->string, expected[s].word) << "snapshot " << s;
    EXPECT_EQ(snap.find("func")->string, expected[s].func) << "snapshot " << s;
  }
}

// A script can test for a division by zero: the JSON snapshot counts them.
TEST(HeadlessJson, CountsTheDivisionsByZero) {
  const ProcessResult r = run_calbrix(
      headless({"--keys", R"(snap "5" Enter S-F9 snap S-F9 A-F1)", "--format", "json"}));
  expect_clean_exit(r);
  const auto lines = e2e::split_lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  const char* expected[] = {"0", "1", "3"};
  for (std::size_t s = 0; s < lines.size(); ++s) {
    const JsonValue snap = expect_json_snapshot(lines[s], s + 1 == lines.size());
    ASSERT_TRUE(snap.find("divisions_by_zero")) << lines[s];
    EXPECT_EQ(snap.find("divisions_by_zero")->number, expected[s]) << lines[s];
  }
}

// The registers format is for the shell: a line per register in every
// base, then BASE, WORD and FUNC; --no-final leaves only what the snaps take.
TEST(HeadlessRegisters, ALineEachForTheShell) {
  const ProcessResult r = run_calbrix(headless(
      {"--keys", R"("DEADBEEF" Enter "5" Enter F3 snap)", "--format", "registers", "--no-final"}));
  expect_clean_exit(r);
  EXPECT_EQ(r.out,
            "R1 DEADBEEF 11011110101011011011111011101111 -559038737 3735928559 33653337357\n"
            "R2 00000005 00000000000000000000000000000101 5 5 00000000005\n"
            "R3 DEADBEF4 11011110101011011011111011110100 -559038732 3735928564 33653337364\n"
            "BASE 16\n"
            "WORD 1\n"
            "FUNC ADD\n");
  // Without --no-final the final snapshot follows the snap's.
  const ProcessResult both = run_calbrix(headless({"--keys", "snap", "--format", "registers"}));
  expect_clean_exit(both);
  EXPECT_EQ(e2e::split_lines(both.out).size(), 12u);
  EXPECT_EQ(e2e::split_lines(both.out)[5], "FUNC");
}

// The text and JSON formats show the same screen and cursor.
TEST(HeadlessFormats, TextAndJsonAgree) {
  const std::string keys = "snap F2 snap";
  const ProcessResult text = run_calbrix(headless({"--keys", keys}));
  const ProcessResult json = run_calbrix(headless({"--keys", keys, "--format", "json"}));
  expect_clean_exit(text);
  expect_clean_exit(json);
  const auto text_lines = e2e::split_lines(text.out);
  const auto json_lines = e2e::split_lines(json.out);
  ASSERT_EQ(json_lines.size(), 3u);
  ASSERT_EQ(text_lines.size(), 3 * e2e::text_snapshot_lines);
  const std::regex cursor_line(
      R"(@ cursor (\d+),(\d+) (visible|hidden) shape (\d+),(\d+) beeps (\d+))");
  for (std::size_t s = 0; s < json_lines.size(); ++s) {
    const JsonValue snap = expect_json_snapshot(json_lines[s], s + 1 == json_lines.size());
    const std::size_t first = s * e2e::text_snapshot_lines;
    const JsonValue* screen = snap.find("screen");
    ASSERT_TRUE(screen);
    for (std::size_t row = 0; row < 25; ++row) {
      EXPECT_EQ(e2e::code_points(text_lines[first + row]), 80u);
      EXPECT_EQ(text_lines[first + row], screen->array[row].string) << "snapshot " << s;
    }
    std::smatch m;
    const std::string& last = text_lines[first + 25];
    ASSERT_TRUE(std::regex_match(last, m, cursor_line)) << last;
    EXPECT_EQ(m[1], cursor_field(snap, "row"));
    EXPECT_EQ(m[2], cursor_field(snap, "col"));
    EXPECT_EQ(m[3] == "visible" ? "true" : "false", cursor_field(snap, "visible"));
    EXPECT_EQ(m[4], cursor_field(snap, "start"));
    EXPECT_EQ(m[5], cursor_field(snap, "end"));
    EXPECT_EQ(m[6], snap.find("beeps")->number);
  }
}

// The monochrome adapter's page (B000h) is what the snapshots show: the same
// picture as in colour, and the monochrome cursor at the end.
TEST(HeadlessMono, ShowsTheMonochromePage) {
  const ProcessResult mono =
      run_calbrix(headless({"--adapter", "mono", "--format", "json", "--keys", "snap"}));
  const ProcessResult color = run_calbrix(headless({"--format", "json", "--keys", "snap"}));
  expect_clean_exit(mono);
  expect_clean_exit(color);
  const auto mono_lines = e2e::split_lines(mono.out);
  const auto color_lines = e2e::split_lines(color.out);
  ASSERT_EQ(mono_lines.size(), 2u);
  ASSERT_EQ(color_lines.size(), 2u);
  for (std::size_t s = 0; s < 2; ++s) {
    const JsonValue m = expect_json_snapshot(mono_lines[s], s == 1);
    const JsonValue c = expect_json_snapshot(color_lines[s], s == 1);
    ASSERT_TRUE(m.find("screen") && c.find("screen"));
    std::string mono_screen, color_screen;
    for (const auto& row : m.find("screen")->array) mono_screen += row.string;
    for (const auto& row : c.find("screen")->array) color_screen += row.string;
    EXPECT_EQ(mono_screen, color_screen);
    EXPECT_NE(mono_screen.find_first_not_of(' '), std::string::npos);
    if (s == 1) {
      EXPECT_EQ(cursor_field(m, "start"), "12");
      EXPECT_EQ(cursor_field(m, "end"), "13");
    }
  }
}

// --keys scripts come first, in order, then the --script file, wherever
// the options stand; standard input serves as a script file too.
TEST(HeadlessScripts, AreReadInOrder) {
  const ProcessResult one = run_calbrix(headless({"--keys", "snap F2 snap F2 snap"}));
  expect_clean_exit(one);
  EXPECT_EQ(e2e::split_lines(one.out).size(), 4 * e2e::text_snapshot_lines);

  const e2e::TempFile file("F2 # a comment\nsnap\n");
  const ProcessResult split =
      run_calbrix(headless({"--script", file.path(), "--keys", "snap F2", "--keys", "snap"}));
  expect_clean_exit(split);
  EXPECT_EQ(split.out, one.out);

  const ProcessResult piped =
      run_calbrix(headless({"--keys=snap F2", "--script", "-"}), "snap F2 snap");
  expect_clean_exit(piped);
  EXPECT_EQ(piped.out, one.out);
}

// Keys in brackets arrive together: the key loop handles the first and
// discards the rest as type-ahead.
TEST(HeadlessScripts, GroupsArriveAsTypeAhead) {
  const ProcessResult one_by_one = run_calbrix(headless({"--keys", "F2 F2 snap"}));
  const ProcessResult grouped = run_calbrix(headless({"--keys", "[F2 F2] snap"}));
  const ProcessResult single = run_calbrix(headless({"--keys", "F2 snap"}));
  expect_clean_exit(one_by_one);
  expect_clean_exit(grouped);
  expect_clean_exit(single);
  EXPECT_EQ(grouped.out, single.out);
  EXPECT_NE(grouped.out, one_by_one.out);
}

TEST(HeadlessScripts, RepeatedRunsAreIdentical) {
  const std::vector<std::string> args = headless({"--keys", "F1 snap Esc \"12\" Enter F3 snap"});
  const ProcessResult first = run_calbrix(args);
  expect_clean_exit(first);
  EXPECT_EQ(run_calbrix(args).out, first.out);
}

// When the script runs out, the program shuts down from wherever it waits
// (key loop, help page, number entry, key-code capture) as on quitting: the
// title picture back whole and the cursor below it.
TEST(HeadlessEndOfInput, ShutsDownWhereverTheProgramWaits) {
  const ProcessResult plain = run_calbrix(headless({}));
  expect_clean_exit(plain);
  const auto want = e2e::split_lines(plain.out);
  ASSERT_EQ(want.size(), e2e::text_snapshot_lines);
  EXPECT_TRUE(want.back().starts_with("@ cursor 18,0 visible shape 6,7 ")) << want.back();
  for (const char* keys : {"F1", "F1 Enter", "1", "\"12\"", "F2 -", "%", "C-F1", "S-F1"}) {
    const ProcessResult r = run_calbrix(headless({"--keys", keys}));
    expect_clean_exit(r);
    const auto got = e2e::split_lines(r.out);
    ASSERT_EQ(got.size(), e2e::text_snapshot_lines) << keys;
    for (std::size_t row = 0; row < 25; ++row) EXPECT_EQ(got[row], want[row]) << keys;
    EXPECT_TRUE(got.back().starts_with("@ cursor 18,0 visible shape 6,7 ")) << keys;
  }
}

// Keys after the quit key never reach the program: a warning names how many
// and where the first was written; the run still succeeds. A snap after it
// is a snapshot of the screen as the program left it.
TEST(HeadlessScripts, KeysLeftAfterQuittingAreAWarning) {
  struct Case {
    std::vector<std::string> args;
    std::string warning;
    std::size_t snapshots;  // the final one included
  };
  for (const Case& c : std::initializer_list<Case>{{{"--keys", "F3\nS-F1 snap\n\n  F2 [a b]"},
                                                    "3 keystrokes of the script left, the "
                                                    "first on --keys, line 4",
                                                    2},
                                                   {{"--keys", "S-F1", "--keys", "snap\n# none\nx"},
                                                    "1 keystroke of the script left, "
                                                    "the first on --keys script 2, line 3",
                                                    2},
                                                   {{"--keys", "[S-F1 x y]"}, "", 1},
                                                   {{"--keys", "S-F1 snap"}, "", 2}}) {
    const ProcessResult r = run_calbrix(headless(c.args));
    EXPECT_EQ(r.exit_status, 0);
    const auto lines = e2e::split_lines(r.out);
    ASSERT_EQ(lines.size(), c.snapshots * e2e::text_snapshot_lines);
    // The snap after quitting shows what the final snapshot shows.
    EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + e2e::text_snapshot_lines,
                           lines.end() - e2e::text_snapshot_lines));
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "calbrix: warning: the program quit with " + c.warning + "\n");
    }
  }
}

// A snap after quitting is a picture of the screen as left on exit, as a PNG
// and as a one-frame GIF: the title picture, the cursor at row 18 on scan
// lines 13 and 14 of its cell (the VGA's 0607h).
TEST(HeadlessPictures, ASnapAfterQuittingIsThePictureLeftOnExit) {
  const test_support::TempDir dir;
  const ProcessResult r = run_calbrix(
      headless({"--keys", "S-F1 snap", "--png", dir.file("w.png"), "--gif", dir.file("w.gif")}));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const auto png = test_pictures::read_png(dir.file("w.png"));
  const auto gif = test_pictures::read_gif(dir.file("w.gif"));
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_TRUE(gif.frames[0] == png.rgba);
  const auto lit = [&](int y) { return png.rgba[static_cast<std::size_t>(y * 720) * 4] != 0; };
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(lit(18 * 16 + line), line == 13 || line == 14) << "scan line " << line;
  }
}

// A script of 1.2 million keystrokes is read as it is parsed and kept at
// about a byte a key, whatever its shape: the whole run stays under 8 MiB
// (under the sanitizers their own memory counts, so only what it says is
// checked there). It quits first, so the program is left none to work
// through.
struct ScriptShape {
  const char* name;
  std::string line;  // written `lines` times after the quit key
  int lines;
};

std::ostream& operator<<(std::ostream& os, const ScriptShape& shape) {
  return os << shape.name;
}

class MillionsOfKeys : public testing::TestWithParam<ScriptShape> {};

TEST_P(MillionsOfKeys, TakeLittleMemory) {
  std::string text = "S-F1\n";
  for (int i = 0; i < GetParam().lines; ++i) text += GetParam().line;
  const e2e::TempFile script(text);
  const ProcessResult r = e2e::run_calbrix_measured(headless({"--script", script.path()}));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_GT(r.peak_rss_kb, 0);
  EXPECT_EQ(r.err,
            "calbrix: warning: the program quit with 1200000 keystrokes of the script left, the "
            "first on script \"" +
                script.path() + "\", line 2\n");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(r.peak_rss_kb, 8 * 1024);
#endif
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessScripts, MillionsOfKeys,
    testing::Values(ScriptShape{"one_a_line", "F5\n", 1200000},
                    ScriptShape{"a_group_of_one_a_line", "[F5]\n", 1200000},
                    ScriptShape{"a_group_of_two_a_line", "[F5 F6]\n", 600000},
                    ScriptShape{
                        "twenty_a_line",
                        "1 2 3 4 Enter F3 F5 S-F3 5 6 Enter F9 F4 A-F2 S-F6 F7 S-F7 F8 A-F10 F2\n",
                        60000},
                    ScriptShape{"ten_thousand_a_line", repeated("F5 ", 10000) + "\n", 120},
                    ScriptShape{"one_group", "[" + repeated("F5 ", 1200000) + "]\n", 1},
                    ScriptShape{"one_text", "\"" + std::string(1200000, '1') + "\"\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> message_parts;  // each must appear in the message
  std::string input = "";                  // on standard input
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
  return os << c.name;
}

class UsageErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(UsageErrors, GiveOneLineAndStatus2) {
  const ProcessResult r = run_calbrix(GetParam().args, GetParam().input);
  expect_usage_error(r);
  for (const std::string& part : GetParam().message_parts) {
    EXPECT_NE(r.err.find(part), std::string::npos) << "'" << part << "' not in: " << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Script, UsageErrors,
    testing::Values(
        ErrorCase{"unknown_token",
                  headless({"--keys", "F1 snap\nF3 Foo"}),
                  {"line 2", "unknown token", "\"Foo\""}},
        ErrorCase{"bad_key_code",
                  headless({"--keys", "key:12345"}),
                  {"line 1", "bad key code", "\"key:12345\""}},
        ErrorCase{"bad_key_digits", headless({"--keys", "key:4G2D"}), {"\"key:4G2D\""}},
        ErrorCase{"close_without_open",
                  headless({"--keys", "F2 ]"}),
                  {"line 1", "unbalanced bracket", "\"]\""}},
        ErrorCase{"open_never_closed",
                  headless({"--keys", "\n\n[F2 F3\nF4"}),
                  {"line 3", "unbalanced bracket", "\"[\""}},
        ErrorCase{"unterminated_text", headless({"--keys", "\"12"}), {"unterminated text"}},
        ErrorCase{"second_keys_named",
                  headless({"--keys", "F1", "--keys", "F1 F99"}),
                  {"--keys script 2", "line 1", "\"F99\""}},
        ErrorCase{"control_bytes_escaped",
                  headless({"--keys", "\x1B[2J\x07\xFF"}),
                  {"\\x1B", "\\x07", "\\xFF"}},
        ErrorCase{"missing_file",
                  headless({"--script", "/nonexistent/keys"}),
                  {"cannot read", "/nonexistent/keys"}},
        ErrorCase{"directory_as_script", headless({"--script", "/"}), {"cannot read", "\"/\""}},
        // Read as it is parsed: the first bad token ends the reading at once.
        ErrorCase{"endless_garbage",
                  headless({"--script", "/dev/zero"}),
                  {"script \"/dev/zero\", line 1", "unknown token"}},
        ErrorCase{"endless_script",
                  headless({"--script", "-"}),
                  {"cannot read script on standard input", "larger than 16 MiB"},
                  "F1 #" + std::string((std::size_t{16} << 20) + 1, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrors,
    testing::Values(
        ErrorCase{"unknown_option", {"--bogus"}, {"\"--bogus\""}},
        ErrorCase{"short_option", {"-x"}, {"\"-x\""}},
        ErrorCase{"argument", {"--headless", "keys.txt"}, {"\"keys.txt\""}},
        ErrorCase{"bad_format", headless({"--format", "xml"}), {"--format", "\"xml\""}},
        ErrorCase{"bad_adapter", {"--adapter", "cga"}, {"--adapter", "\"cga\""}},
        ErrorCase{"bad_palette", {"--palette", "rgb"}, {"--palette", "\"rgb\""}},
        ErrorCase{"missing_value", headless({"--keys"}), {"--keys"}},
        ErrorCase{"value_on_flag", {"--headless=yes"}, {"--headless"}},
        ErrorCase{"script_twice", headless({"--script", "-", "--script", "-"}), {"--script"}},
        ErrorCase{"keys_without_headless", {"--keys", "F1"}, {"--keys", "--headless"}},
        ErrorCase{"format_without_headless", {"--format", "json"}, {"--format"}},
        ErrorCase{"turbo_with_headless", headless({"--turbo"}), {"--turbo"}},
        ErrorCase{"palette_with_headless", headless({"--palette", "ansi"}), {"--palette"}},
        // An option that does nothing in its mode is a mistake to be told of.
        ErrorCase{"scale_without_picture",
                  headless({"--scale", "2"}),
                  {"--scale", "does nothing without --png or --gif"}},
        ErrorCase{"frame_ms_without_gif",
                  headless({"--keys", "snap", "--png", "a.png", "--frame-ms", "100"}),
                  {"--frame-ms", "does nothing without --gif"}},
        ErrorCase{"esc_delay_with_headless", headless({"--esc-delay", "10"}), {"--esc-delay"}},
        ErrorCase{"record_with_headless", headless({"--record", "a.cast"}), {"--record"}},
        ErrorCase{"shot_dir_with_headless", headless({"--shot-dir", "."}), {"--shot-dir"}},
        ErrorCase{"gif_without_headless", {"--gif", "a.gif"}, {"--gif", "--headless"}},
        ErrorCase{"scale_without_headless", {"--scale", "2"}, {"--scale", "--headless"}},
        // A second value would silently replace the first.
        ErrorCase{"png_twice",
                  headless({"--keys", "snap", "--png", "a.png", "--png", "b.png"}),
                  {"--png", "once only"}},
        ErrorCase{"gif_twice",
                  headless({"--keys", "snap", "--gif", "a.gif", "--gif=b.gif"}),
                  {"--gif", "once only"}},
        ErrorCase{"esc_delay_twice", {"--esc-delay", "10", "--esc-delay", "20"}, {"--esc-delay"}},
        ErrorCase{"adapter_twice", {"--adapter", "mono", "--adapter", "color"}, {"--adapter"}},
        ErrorCase{"format_twice", headless({"--format", "json", "--format", "text"}), {"--format"}},
        ErrorCase{"scale_twice",
                  headless({"--gif", "a.gif", "--scale", "2", "--scale", "3"}),
                  {"--scale", "once only"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Pictures, UsageErrors,
    testing::Values(
        ErrorCase{"png_name_for_two_snaps",
                  headless({"--keys", "snap snap", "--png", "shot.png"}),
                  {"--png \"shot.png\"", "2 snaps", "%d"}},
        ErrorCase{"png_bad_conversion",
                  headless({"--keys", "snap", "--png", "shot-%s.png"}),
                  {"--png \"shot-%s.png\"", "%d"}},
        ErrorCase{"png_without_snap", headless({"--keys", "F1", "--png", "s%d.png"}), {"no snap"}},
        ErrorCase{"gif_without_snap", headless({"--keys", "F1", "--gif", "a.gif"}), {"no snap"}},
        ErrorCase{"gif_names_no_file",
                  headless({"--keys", "snap", "--gif", ""}),
                  {"--gif \"\"", "names no file"}},
        ErrorCase{"scale_too_large", headless({"--scale", "5"}), {"--scale", "1 to 4", "\"5\""}},
        ErrorCase{
            "frame_ms_not_a_number", headless({"--frame-ms", "fast"}), {"--frame-ms", "\"fast\""}},
        // Browsers show a GIF delay under 2/100 s as 1/10 s.
        ErrorCase{"frame_ms_too_short",
                  headless({"--keys", "snap", "--gif", "a.gif", "--frame-ms", "19"}),
                  {"--frame-ms takes a whole number from 20 to 60000, not \"19\"",
                   "less than 20 ms for 100 ms"}},
        ErrorCase{"png_without_headless", {"--png", "a.png"}, {"--png", "--headless"}},
        // One file named by two outputs (or an output and the script) would
        // lose one of them.
        ErrorCase{"png_and_gif_one_file",
                  headless({"--keys", "snap", "--png", "x", "--gif", "x"}),
                  {"--png \"x\"", "--gif \"x\"", "the same file"}},
        ErrorCase{"same_file_by_another_path",
                  headless({"--keys", "snap", "--png", "./pics/../x.png", "--gif", "x.png"}),
                  {"the same file"}},
        ErrorCase{
            "pattern_names_the_gif",
            headless({"--keys", "snap snap snap", "--png", "s-%02d.png", "--gif", "s-03.png"}),
            {"--png \"s-%02d.png\"", "--gif \"s-03.png\"", "the same file"}},
        ErrorCase{"script_overwritten",
                  headless({"--script", "k.txt", "--png", "k.txt"}),
                  {"--script \"k.txt\"", "the same file"}},
        // Checked before the terminal is needed, the folder named.
        ErrorCase{"shot_dir_missing",
                  {"--shot-dir", "/nonexistent/shots"},
                  {"--shot-dir \"/nonexistent/shots\": No such file or directory"}},
        ErrorCase{"shot_dir_a_file",
                  {"--shot-dir", "/dev/null"},
                  {"--shot-dir \"/dev/null\": Not a directory"}},
        ErrorCase{"shot_dir_in_dev", {"--shot-dir", "/dev"}, {"calbrix makes no file in /dev"}},
        ErrorCase{"record_in_shot_dir_name",
                  {"--record", "out", "--shot-dir", "./out"},
                  {"--record", "--shot-dir", "the same file"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An output is written through its links: the file they lead to gets the
// picture and the links stay, so two links to one file are one output. Two
// hard links are two entries, each replaced on its own. The script is read
// through a link, so an output at its other name is refused too, and so is
// a picture at the file standard output goes to while text snapshots take
// it.
TEST(HeadlessPictures, LinksLeadToTheFileTheyName) {
  namespace fs = std::filesystem;
  const test_support::TempDir dir;
  const std::string target = dir.file("target");
  std::ofstream(target) << "old";
  fs::create_symlink(target, dir.file("one"));
  fs::create_symlink("one", dir.file("two"));
  fs::create_hard_link(target, dir.file("hard"));
  const auto contents = [&](const char* name) {
    std::ifstream file(dir.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const ProcessResult through = run_calbrix(headless({"--keys", "snap", "--png", dir.file("two")}));
  expect_clean_exit(through);
  EXPECT_TRUE(contents("target").starts_with("\x89PNG"));
  EXPECT_TRUE(fs::is_symlink(dir.file("one")) && fs::is_symlink(dir.file("two")));
  EXPECT_EQ(contents("hard"), "old");  // its own entry now

  const ProcessResult hard = run_calbrix(
      headless({"--keys", "snap", "--png", dir.file("target"), "--gif", dir.file("hard")}));
  expect_clean_exit(hard);
  EXPECT_TRUE(contents("target").starts_with("\x89PNG"));
  EXPECT_TRUE(contents("hard").starts_with("GIF8"));

  const ProcessResult links =
      run_calbrix(headless({"--keys", "snap", "--png", dir.file("one"), "--gif", dir.file("two")}));
  expect_usage_error(links);
  EXPECT_NE(links.err.find("the same file"), std::string::npos) << links.err;

  fs::create_symlink(dir.file("keys.txt"), dir.file("keys-link"));
  std::ofstream(dir.file("keys.txt")) << "snap\n";
  const ProcessResult script =
      run_calbrix(headless({"--script", dir.file("keys.txt"), "--png", dir.file("keys-link")}));
  expect_usage_error(script);
  EXPECT_NE(script.err.find("the same file"), std::string::npos) << script.err;

  const ProcessResult standard = e2e::run_program(
      "/bin/sh", {"-c", R"("$0" --headless --keys snap --format text --gif "$1" > "$1")",
                  e2e::calbrix_path(), dir.file("out.gif")});
  expect_usage_error(standard);
  EXPECT_NE(standard.err.find("where standard output goes"), std::string::npos) << standard.err;
}

// /dev/stdout and /dev/fd/1 are written into, whatever standard output is
// (a file, a pipe), never replaced: as root and, where root can become
// nobody, as an ordinary user, and /dev/stdout is the system's link after.
TEST(HeadlessPictures, StandardOutputIsWrittenIntoByItsNames) {
  namespace fs = std::filesystem;
  const test_support::TempDir dir;
  fs::permissions(dir.path, fs::perms::all);
  const std::string script = R"(cd "$1" || exit 9
    "$0" --headless --keys snap --png /dev/stdout > png || exit 1
    "$0" --headless --keys "snap F5 snap" --gif /dev/fd/1 | cat > gif || exit 2
    "$0" --headless --keys snap --png /proc/self/fd/1 | wc -c)";
  std::vector<std::vector<std::string>> runners = {{"/bin/sh"}};
  const bool can_drop =
      ::geteuid() == 0 && fs::exists("/usr/bin/setpriv") &&
      e2e::run_program("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "/bin/sh", "-c", "test -x \"$0\"", e2e::calbrix_path()})
              .exit_status == 0;
  if (can_drop) {
    runners.push_back(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh"});
  }
  for (const auto& runner : runners) {
    std::vector<std::string> args(runner.begin() + 1, runner.end());
    for (const std::string& arg :
         {std::string("-c"), script, e2e::calbrix_path(), dir.path.string()})
      args.push_back(arg);
    const ProcessResult r = e2e::run_program(runner.front(), args);
    EXPECT_EQ(r.exit_status, 0) << runner.front() << ": " << r.err;
    EXPECT_EQ(r.err, "") << runner.front();
    EXPECT_GT(std::stoi("0" + r.out), 1000) << r.out;
    const auto png = test_pictures::read_png(dir.file("png"));
    EXPECT_EQ(png.width, 720) << runner.front();
    const auto gif = test_pictures::read_gif(dir.file("gif"));
    EXPECT_EQ(gif.frames.size(), 2u) << runner.front();
    fs::remove(dir.file("png"));
    fs::remove(dir.file("gif"));
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  EXPECT_EQ(fs::read_symlink("/dev/stdout"), "/proc/self/fd/1");
}

// A run ended by a signal while its GIF is being written ends with the
// signal's status and leaves no temporary file in the directory.
struct EndingSignalCase {
  const char* name;
  const char* shell;  // $1 calbrix, $2 the directory, $3 the keys
  int status;
};

class EndingSignals : public testing::TestWithParam<EndingSignalCase> {};

TEST_P(EndingSignals, LeaveNoTemporaryFile) {
  const test_support::TempDir dir;
  std::string keys;
  for (int i = 0; i < 4000; ++i) keys += "F5 snap ";
  const ProcessResult r = e2e::run_program(
      "/bin/bash", {"-c", GetParam().shell, "bash", e2e::calbrix_path(), dir.path.string(), keys});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, std::to_string(GetParam().status) + "\n") << r.err;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessPictures, EndingSignals,
    testing::Values(
        // Killed once the GIF's temporary file is there.
        EndingSignalCase{"term",
                         R"(cd "$2" || exit; "$1" --headless --keys "$3" --gif big.gif & pid=$!
                            for i in $(seq 500); do
                              ls -A "$2" | grep -q '^\.big\.gif\.' && break; sleep 0.01
                            done
                            kill -TERM $pid; wait $pid; echo $?)",
                         143},
        // Standard output closed by the reader after the first line.
        EndingSignalCase{"pipe",
                         R"(set -o pipefail; cd "$2"
                            "$1" --headless --keys "$3" --gif p.gif --format text | head -1 >/dev/null
                            echo $?)",
                         141}),
    [](const auto& info) { return std::string(info.param.name); });

// Every signal whose default action ends a process and that a process may
// catch, sent to a long --gif run once its temporary file is there: the run
// ends by that signal, the old GIF is there as it was, and nothing else.
// The crashes, sent from outside, say nothing. (Job control: a background
// job of a shell without it would start with SIGINT and SIGQUIT ignored.)
std::vector<int> ending_signals() {
  std::vector<int> signals;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    const bool kept = sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGCONT ||
                      sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU || sig == SIGURG ||
                      sig == SIGWINCH || sig == SIGXFSZ || (sig > SIGSYS && sig < SIGRTMIN);
    if (!kept) signals.push_back(sig);
  }
  return signals;
}

class EveryEndingSignal : public testing::TestWithParam<int> {};

TEST_P(EveryEndingSignal, LeavesOnlyTheOldPicture) {
  const test_support::TempDir dir;
  std::ofstream(dir.file("big.gif")) << "the old picture";
  std::string keys;
  for (int i = 0; i < 4000; ++i) keys += "F5 snap ";
  const ProcessResult r =
      e2e::run_program("/bin/bash", {"-c", R"(set -m; cd "$2" || exit
                             "$1" --headless --keys "$3" --gif big.gif & pid=$!
                             exec 2>/dev/null  # the shell's word on the job
                             for i in $(seq 1000); do
                               ls -A | grep -q '^\.big\.gif\.' && break; sleep 0.01
                             done
                             kill -$4 $pid; wait $pid; echo $?)",
                                     "bash", e2e::calbrix_path(), dir.path.string(), keys,
                                     std::to_string(GetParam())});
  EXPECT_EQ(r.out, std::to_string(128 + GetParam()) + "\n");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"big.gif"});
  std::ifstream old(dir.file("big.gif"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old picture");
}

INSTANTIATE_TEST_SUITE_P(HeadlessPictures, EveryEndingSignal, testing::ValuesIn(ending_signals()),
                         [](const auto& info) {
                           if (info.param >= SIGRTMIN) {
                             return "SIGRTMIN_" + std::to_string(info.param - SIGRTMIN);
                           }
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

// Pictures go to the files the pattern names; standard output stays empty.
TEST(HeadlessPictures, EachSnapWritesTheFileItsNumberNames) {
  const e2e::TempFile marker("");
  const std::string base = marker.path();
  const ProcessResult r =
      run_calbrix(headless({"--keys", "snap Enter snap", "--png", base + "-%02d.png", "--gif",
                            base + ".gif", "--scale", "2"}));
  expect_clean_exit(r);
  EXPECT_EQ(r.out, "");
  for (const std::string& name : {base + "-01.png", base + "-02.png", base + ".gif"}) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr) << name;
    char magic[4] = {};
    EXPECT_EQ(std::fread(magic, 1, 4, file), 4u);
    std::fclose(file);
    std::remove(name.c_str());
    EXPECT_EQ(std::string(magic, 4), name.ends_with(".gif") ? "GIF8" : "\x89PNG") << name;
  }
}

// A failed write (no such directory, a full disk) is said on one line and
// ends with status 1; the pictures written before it stay.
TEST(HeadlessPictures, AFailedWriteIsSaidWithStatus1) {
  const test_support::TempDir dir;
  std::filesystem::create_directory(dir.path / "1");
  const std::string missing = dir.file("no/such/dir");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--keys", "snap", "--png", missing + "/shot.png"},
       "cannot write " + missing + "/shot.png: No such file or directory"},
      {{"--keys", "snap", "--png", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--keys", "snap snap", "--gif", missing + "/demo.gif"},
       "cannot write " + missing + "/demo.gif: No such file or directory"},
      {{"--keys", "snap", "--gif", "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"--keys", "snap Enter snap", "--png", dir.file("%d/shot.png")},
       "cannot write " + dir.file("2/shot.png") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_calbrix(headless(c.args));
    EXPECT_EQ(r.exit_status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "calbrix: " + c.message + "\n");
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("1/shot.png")));
}

// Names that only look alike are different files: the pattern's padding
// decides which numbers it writes.
TEST(HeadlessPictures, NamesThatDifferAreTaken) {
  const test_support::TempDir dir;
  const ProcessResult r = run_calbrix(headless(
      {"--keys", "snap snap snap", "--png", dir.file("s-%02d.png"), "--gif", dir.file("s-3.png")}));
  expect_clean_exit(r);
  for (const char* name : {"s-01.png", "s-02.png", "s-03.png", "s-3.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(name))) << name;
  }
}

// Under a file-size limit (ulimit -f 2: 1 KiB blocks) a picture fails as on a
// full disk: status 1 and the message, no file where there was none, and an
// old picture left byte for byte. Text snapshots into a file do the same.
TEST(HeadlessPictures, AFileSizeLimitIsAWriteError) {
  const test_support::TempDir dir;
  const std::string old_picture = dir.file("old.png");
  {
    const ProcessResult r = run_calbrix(headless({"--keys", "snap", "--png", old_picture}));
    ASSERT_EQ(r.exit_status, 0) << r.err;
  }
  std::ifstream before_in(old_picture, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(before_in)),
                           std::istreambuf_iterator<char>());
  const auto limited = [](std::vector<std::string> args, const std::string& output = "") {
    std::string command = "ulimit -f 2; exec \"$0\" \"$@\"";
    if (!output.empty()) command += " > \"" + output + "\"";
    args.insert(args.begin(), {"-c", command, e2e::calbrix_path(), "--headless"});
    return e2e::run_program("/bin/sh", args);
  };
  struct Case {
    std::vector<std::string> args;
    std::string path;
  };
  const std::vector<Case> cases = {
      {{"--keys", "F2 snap", "--png", dir.file("new.png")}, dir.file("new.png")},
      {{"--keys", "F2 snap", "--gif", dir.file("new.gif")}, dir.file("new.gif")},
      {{"--keys", "F2 snap", "--png", old_picture}, old_picture},
  };
  for (const Case& c : cases) {
    const ProcessResult r = limited(c.args);
    EXPECT_EQ(r.signal, 0) << c.path;
    EXPECT_EQ(r.exit_status, 1) << c.path;
    EXPECT_EQ(r.err, "calbrix: cannot write " + c.path + ": File too large\n");
  }
  std::ifstream after_in(old_picture, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(after_in)),
                          std::istreambuf_iterator<char>());
  EXPECT_TRUE(after == before) << "the old picture changed";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"old.png"});

  const ProcessResult text = limited({"--keys", "snap snap"}, dir.file("snapshots.txt"));
  EXPECT_EQ(text.signal, 0);
  EXPECT_EQ(text.exit_status, 1);
  EXPECT_EQ(text.err, "calbrix: cannot write the snapshots: File too large\n");
}

// Options the pictures refuse stop calbrix before the program runs: no
// file is made, not even the one a plain name gives.
TEST(HeadlessPictures, RefusedOptionsWriteNothing) {
  const test_support::TempDir dir;
  const std::vector<std::vector<std::string>> refused = {
      {"--keys", "snap snap", "--png", dir.file("shot.png")},
      {"--keys", "snap", "--png", dir.file("shot-%s.png")},
      {"--keys", "F1", "--gif", dir.file("demo.gif")},
      {"--keys", "snap", "--png", dir.file("shot.png"), "--scale", "0"},
      {"--keys", "snap", "--gif", dir.file("demo.gif"), "--frame-ms", "5"},
      {"--keys", "snap F3 Foo", "--png", dir.file("shot.png")},
  };
  for (const auto& args : refused) {
    const ProcessResult r = run_calbrix(headless(args));
    EXPECT_EQ(r.exit_status, 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// Standard descriptors closed by whoever started calbrix take no file of
// its own: a picture is never where the text snapshots or the warnings go,
// and what cannot be written is said with status 1.
TEST(HeadlessDescriptors, AClosedStandardDescriptorTakesNoFileOfCalbrix) {
  const test_support::TempDir dir;
  struct Case {
    const char* shell;  // $0 calbrix
    int status;
    const char* message;  // standard error holds it
    bool gif;             // g.gif is a GIF of one frame
  };
  std::vector<Case> cases = {
      {R"("$0" --headless --keys 'F5 snap' --format text --gif g.gif 1>&-)", 1,
       "calbrix: cannot write the snapshots: standard output is not open for writing\n", true},
      {R"("$0" --headless --keys 'S-F1 F5 snap' --gif g.gif 2>&-)", 0, "", true},
      {R"("$0" --headless --keys 'snap' --gif g.gif 0<&- 1>&-)", 0, "", true},
      {R"("$0" --headless --script - --gif g.gif 0<&-)", 2,
       "calbrix: cannot read script on standard input: standard input is not open for reading\n",
       false},
      {R"("$0" --help 1>&-)", 1,
       "calbrix: cannot write the help: standard output is not open for writing\n", false},
      {R"("$0" --help > /dev/full)", 1, "calbrix: cannot write the help: No space left on device\n",
       false},
      {R"("$0" --version > /dev/full)", 1,
       "calbrix: cannot write the version: No space left on device\n", false},
  };
#if !defined(__SANITIZE_ADDRESS__)
  // No descriptor left to open libpng with: said as that. (The sanitizers'
  // checks need descriptors of their own.)
  cases.push_back({R"(ulimit -n 5; "$0" --headless --keys snap --png g.png)", 1,
                   "calbrix: cannot write g.png: Too many open files\n", false});
#endif
  for (const Case& c : cases) {
    std::filesystem::remove(dir.file("g.gif"));
    const ProcessResult r = e2e::run_program(
        "/bin/sh",
        {"-c", std::string("cd \"$1\" && ") + c.shell, e2e::calbrix_path(), dir.path.string()});
    EXPECT_EQ(r.exit_status, c.status) << c.shell << ": " << r.err;
    EXPECT_EQ(r.err, c.message) << c.shell;
    if (c.gif) {
      const auto gif = test_pictures::read_gif(dir.file("g.gif"));
      EXPECT_EQ(gif.frames.size(), 1u) << c.shell;
    }
  }
}

// A megabyte of noise is refused with a clear message, from a file or a pipe.
TEST(HeadlessScripts, RandomBytesGiveAClearError) {
  std::mt19937 random(20240229);
  std::string noise(1 << 20, '\0');
  for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
  const e2e::TempFile file(noise);
  for (const auto& r : {run_calbrix(headless({"--script", file.path()})),
                        run_calbrix(headless({"--script", "-"}), noise)}) {
    expect_usage_error(r);
    EXPECT_NE(r.err.find("line "), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 300u);
  }
}

TEST(CommandLine, HelpListsUsageKeysAndScriptSyntax) {
  const ProcessResult r = run_calbrix({"--help"});
  expect_clean_exit(r);
  for (const char* part :
       {"calbrix --headless [--keys TEXT]... [--script FILE|-]", "[--format text|json|registers]",
        "calbrix -h | --help | --version", "--no-bell", "S-F1", "C-F2", "A-F10", "Enter",
        "Backspace", "Esc", "Tab", "Space", "key:XXXX", "\"text\"", "[ ... ]", "snap", "#",
        "then a digit", "then s, c or a"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
  for (const std::string& line : e2e::split_lines(r.out)) {
    EXPECT_LE(e2e::code_points(line), 79u) << line;
    EXPECT_TRUE(printable_ascii(line)) << line;
  }
  // Options after --help are not read; -h is --help.
  EXPECT_EQ(run_calbrix({"--help", "--bogus"}).out, r.out);
  EXPECT_EQ(run_calbrix({"-h"}).out, r.out);
}

// The man page's table of what each key changes, key by key: its rows
// between .TS and .TE in section REGISTERS, cells apart by tabs.
std::map<std::string, std::string> man_page_changes() {
  std::ifstream file(CALBRIX_MAN_PAGE);
  std::stringstream text;
  text << file.rdbuf();
  std::map<std::string, std::string> changes;
  bool in_section = false, in_table = false;
  for (std::string line : e2e::split_lines(text.str())) {
    for (std::size_t at = line.find("\\-"); at != line.npos; at = line.find("\\-", at))
      line.replace(at, 2, "-");
    if (line.starts_with(".SH")) in_section = line == ".SH REGISTERS";
    if (!in_section) continue;
    if (line == ".TS" || line == ".TE") {
      if (line == ".TE" && in_table) break;
      in_table = line == ".TS";
      continue;
    }
    const std::size_t first = line.find('\t'), last = line.rfind('\t');
    if (in_table && first != line.npos && last != first) {
      changes[line.substr(0, first)] = line.substr(last + 1);
    }
  }
  return changes;
}

// Every key of --help's chart, and Enter, has a row in the man page that
// says which register it changes (or that it changes none).
TEST(CommandLine, TheManPageSaysWhatEveryKeyOfTheChartChanges) {
  const ProcessResult help = run_calbrix({"--help"});
  const std::string chart = help.out.substr(help.out.find("\nKeys:\n"));
  const std::regex key_name("(^| )((S-|C-|A-)?F[0-9]+) ");
  std::vector<std::string> keys = {"Enter"};
  for (const std::string& line : e2e::split_lines(chart)) {
    if (!line.starts_with("  F")) continue;  // the chart's rows: F1 ... F10
    for (auto it = std::sregex_iterator(line.begin(), line.end(), key_name);
         it != std::sregex_iterator(); ++it) {
      keys.push_back((*it)[2]);
    }
  }
  EXPECT_EQ(keys.size(), 33u) << "the chart of --help has changed";
  const std::map<std::string, std::string> changes = man_page_changes();
  for (const std::string& key : keys) {
    const auto row = changes.find(key);
    ASSERT_NE(row, changes.end()) << key << " has no row in the man page's REGISTERS";
    EXPECT_FALSE(row->second.empty()) << key;
  }
}

TEST(CommandLine, VersionNamesTheProgram) {
  const ProcessResult r = run_calbrix({"--version"});
  expect_clean_exit(r);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("calbrix [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
}

}  // namespace
