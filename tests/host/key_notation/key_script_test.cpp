/*
 * Checks the key-script notation: which text is accepted, what steps it becomes, how errors are
 * reported and how much memory the stored steps take. Text enters a KeyScript whole through
 * parse_key_script, or in pieces through a KeyScriptParser, whose feed calls end with finish
 * unless one of them has returned an error. Both ways append to the steps already there, and an
 * error takes back what the failing script added. Many tests compare scripts through render, which
 * walks the steps with a cursor and writes them as key names again.
 */
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/key_notation/key_names.h"
#include "host/printable_text.h"

namespace {

// append_keys adds to what the vector already holds, so a fresh vector gives the keys of this step
// alone.
std::vector<std::uint16_t> keys_of(const host::KeyScript& script, const host::ScriptStep& step) {
  std::vector<std::uint16_t> keys;
  script.append_keys(step, keys);
  return keys;
}

// The steps of a script in key names: "F1 [a b] snap".
std::string render(const host::KeyScript& script) {
  std::string out;
  // A new cursor stands before the first step; next_step moves it on and returns nothing after the
  // last.
  host::KeyScript::Cursor at;
  while (const auto step = script.next_step(at)) {
    if (step->kind == host::ScriptStep::Kind::snap) {
      // Snaps in a row are one step with a count and no keys, so the word is written count times.
      // Testing out inside the loop keeps a leading space off only when the script begins with a
      // snap.
      for (std::uint32_t i = 0; i < step->count; ++i) out += out.empty() ? "snap" : " snap";
      continue;
    }
    if (!out.empty()) out += ' ';
    const std::vector<std::uint16_t> keys = keys_of(script, *step);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_EQ(keys.size(), step->count);
    // A lone key has no brackets, even if it was written as a group of one: "[g]" and "g" render
    // alike.
    if (keys.size() == 1) {
      out += host::key_name(keys[0]);
      continue;
    }
    out += '[';
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i > 0) out += ' ';
      out += host::key_name(keys[i]);
    }
    out += ']';
  }
  return out;
}

// The expected steps are in render's spelling, not the script's: "f1" is expected back as "F1" and
// "[\"1\"]" as "1".
struct ParseCase {
  const char* script;
  const char* steps;
};

// googletest finds this operator through the type's namespace and prints a failing case with it.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << '\'' << c.script << "' -> '" << c.steps << '\'';
}

class ScriptParses : public testing::TestWithParam<ParseCase> {};

TEST_P(ScriptParses, IntoSteps) {
  host::KeyScript script;
  const auto error = host::parse_key_script(GetParam().script, script);
  // The message reads the error's fields only when the assertion fails, which is when there is an
  // error to read.
  ASSERT_FALSE(error.has_value()) << error->problem << " " << error->token;
  EXPECT_EQ(render(script), GetParam().steps);
}

// The characters # [ ] and the double quote have a meaning in the notation, so as keys they come
// back as codes: '#' is key:0423, with its ASCII code 23h in the low byte. In the last case the
// bracket after # belongs to the comment, and the one on the third line closes the group.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ScriptParses,
    testing::Values(
        ParseCase{"", ""}, ParseCase{" \t\r\n ", ""},
        ParseCase{"F1 S-F1 C-F2 A-F10", "F1 S-F1 C-F2 A-F10"},
        ParseCase{"Enter\tBackspace\nEsc\r\nTab Space", "Enter Backspace Esc Tab Space"},
        ParseCase{"a A 1 - %", "a A 1 - %"},
        ParseCase{"f1 s-f1 ENTER esc key:4a2d", "F1 S-F1 Enter Esc key:4A2D"},
        ParseCase{"key:0000 key:4a2d", "key:0000 key:4A2D"},
        ParseCase{"snap F1 snap snap", "snap F1 snap snap"},
        // Comments start a token and run to the end of their line.
        ParseCase{"# all of it", ""}, ParseCase{"F1 # F2\nF3", "F1 F3"},
        ParseCase{"#\n#x\nEnter", "Enter"},
        // Text: one keystroke a character, each at a wait of its own.
        ParseCase{"\"12\"", "1 2"}, ParseCase{"\"a b\"", "a Space b"},
        ParseCase{"\"#[]\"", "key:0423 key:1A5B key:1B5D"}, ParseCase{R"("\"\\")", "key:2822 \\"},
        ParseCase{"\"\"", ""}, ParseCase{"\"a\" # note", "a"},
        // Groups arrive together; brackets need no white space.
        ParseCase{"[a b c]", "[a b c]"}, ParseCase{"[ F1 Enter ]", "[F1 Enter]"},
        ParseCase{"[\"12\" Enter]", "[1 2 Enter]"}, ParseCase{"[\"1\"]", "1"}, ParseCase{"[]", ""},
        ParseCase{"[a][b]", "a b"}, ParseCase{"[a\nb # c ]\n]", "[a b]"}));

struct ErrorCase {
  const char* script;
  // Counted from 1. For a bracket left open it is the line of the bracket, not the line where the
  // script ends.
  int line;
  const char* token;
  const char* problem;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
  return os << '\'' << c.script << "' -> " << c.problem;
}

class ScriptError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptError, NamesLineAndToken) {
  host::KeyScript script;
  // Gives the script a key, a group and a snap beforehand, so that the last check can see whether
  // the failed parse disturbed earlier steps.
  ASSERT_FALSE(host::parse_key_script("F1 [a b] snap", script).has_value());
  const std::string before = render(script);
  const auto error = host::parse_key_script(GetParam().script, script);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, GetParam().line);
  EXPECT_EQ(error->token, GetParam().token);
  EXPECT_EQ(error->problem, GetParam().problem);
  // Nothing of a script with an error is kept.
  EXPECT_EQ(render(script), before);
}

// The token shows how far reading went. Text with something stuck to it is reported up to the next
// white space ("a b"cd), a bad escape or character ends the token at that byte, and unterminated
// text stops before the line end. The é is two bytes in UTF-8, of which only the first, C3h, is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptError,
    testing::Values(
        ErrorCase{"F1 Foo", 1, "Foo", "unknown token"},
        ErrorCase{"F1\n\nF11 F2", 3, "F11", "unknown token"},
        ErrorCase{"entr", 1, "entr", "unknown token"}, ErrorCase{"a#b", 1, "a#b", "unknown token"},
        ErrorCase{"\"a\"# note", 1, "\"a\"#", "text not followed by white space"},
        ErrorCase{"x\x01y", 1, "x\x01y", "unknown token"},
        ErrorCase{"key:12345", 1, "key:12345", "bad key code"},
        ErrorCase{"\nkey:", 2, "key:", "bad key code"},
        ErrorCase{"key:G0", 1, "key:G0", "bad key code"},
        ErrorCase{"a ]", 1, "]", "unbalanced bracket"},
        ErrorCase{"F1\n[ a\nb", 2, "[", "unbalanced bracket"},
        ErrorCase{"[a [b] c]", 1, "[", "unbalanced bracket"},
        ErrorCase{"[a\nsnap]", 2, "snap", "snap inside brackets"},
        ErrorCase{"\"abc", 1, "\"abc", "unterminated text"},
        ErrorCase{"\"ab\nc\"", 1, "\"ab", "unterminated text"},
        ErrorCase{"\"a\\n\"", 1, "\"a\\n", "bad escape in text"},
        ErrorCase{"\"a\tb\"", 1, "\"a\t", "character in text that is not printable ASCII"},
        ErrorCase{"\"\xC3\xA9\"", 1, "\"\xC3", "character in text that is not printable ASCII"},
        ErrorCase{"\"a b\"cd e", 1, "\"a b\"cd", "text not followed by white space"}));

TEST(ScriptErrorMessage, IsOneEscapedLine) {
  host::ScriptError error{7, "F\x1B[2J\xFF\"\\", "unknown token", "see --help"};
  EXPECT_EQ(host::describe_script_error(error, "--keys script 2"),
            R"(--keys script 2, line 7: unknown token "F\x1B[2J\xFF\"\\"; see --help)");
  // Without a hint the message ends after the token, with no "; " left over.
  error.hint.clear();
  // A token of 100 characters is shown as its first 40 and "...", inside the quotes.
  error.token = std::string(100, 'x');
  EXPECT_EQ(host::describe_script_error(error, "s"),
            "s, line 7: unknown token \"" + std::string(40, 'x') + "...\"");
}

TEST(ScriptErrorMessage, SuggestsTheNearestName) {
  // Key names are read in either case, but "Snap" is an error that gets "snap" as its hint. Tokens
  // that look like a typed number (1234, FF80, -5) are answered with their quoted form. F11 also
  // consists of hex digits, yet gets the nearest name, F1.
  for (const auto& [script, hint] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Shift-F1", "did you mean \"S-F1\"? calbrix --help lists the key names"},
           {"F3 Snap", "did you mean \"snap\"? calbrix --help lists the key names"},
           {"snpa", "did you mean \"snap\"? calbrix --help lists the key names"},
           {"Entre", "did you mean \"Enter\"? calbrix --help lists the key names"},
           {"hello", "calbrix --help lists the key names"},
           {"1234", "to type it, write \"1234\""},
           {"Enter FF80", "to type it, write \"FF80\""},
           {"-5", "to type it, write \"-5\""},
           {"F11", "did you mean \"F1\"? calbrix --help lists the key names"}}) {
    host::KeyScript keys;
    const auto error = host::parse_key_script(script, keys);
    ASSERT_TRUE(error.has_value()) << script;
    EXPECT_EQ(error->hint, hint) << script;
  }
}

TEST(ScriptErrorMessage, EscapesEveryByteOutsidePrintableAscii) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = host::escape_for_terminal(all, all.size());
  for (const char ch : escaped) {
    // As unsigned char, a byte from 80h up compares and prints as 128 to 255, not as a negative
    // number where char is signed.
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << int{byte};
  }
  EXPECT_EQ(host::escape_for_terminal("\x7F\x80"), "\\x7F\\x80");
}

// Each keystroke's line and script: a group's keys are where its bracket
// opens, and a line costs nothing beyond its keys.
TEST(KeyScript, KeysKnowWhereTheyWereWritten) {
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script("F1 F2\n\nsnap [a\nb] [\n]\n", script).has_value());
  // A script that fails takes no source number: the next one that parses is source 1, not 2.
  ASSERT_TRUE(host::parse_key_script("F1 Foo", script).has_value());
  ASSERT_FALSE(host::parse_key_script("# first\nF3 [F4]", script).has_value());
  ASSERT_EQ(script.key_count(), 6u);
  const std::pair<std::uint32_t, int> want[] = {{0, 1}, {0, 1}, {0, 3}, {0, 3}, {1, 2}, {1, 2}};
  for (std::size_t i = 0; i < script.key_count(); ++i) {
    const host::ScriptPlace place = script.place_of_key(i);
    EXPECT_EQ(std::make_pair(place.source, place.line), want[i]) << "key " << i;
  }
  host::KeyScript lines;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "1 \"23\"\n";
  ASSERT_FALSE(host::parse_key_script(text, lines).has_value());
  // Three keys a line for 1000 lines: one byte a key, and 64 bytes to spare for the whole script.
  EXPECT_LT(lines.stored_bytes(), 3000u + 64);
  EXPECT_EQ(lines.place_of_key(2999).line, 1000);
  EXPECT_EQ(lines.place_of_key(1500).line, 501);
}

// A script read in pieces, cut anywhere (inside a word, a text, a comment,
// between a text and what follows it), gives the steps it gives whole; an
// error in a later piece takes back what the earlier ones added.
TEST(KeyScript, PiecesCutAnywhereParseAsTheWhole) {
  const std::string text =
      "F1 S-F1 # a comment\n[a \"b c\" key:4a2d]\nsnap snap \"x\\\"y\" Enter [F2]\n";
  host::KeyScript whole;
  ASSERT_FALSE(host::parse_key_script(text, whole).has_value());
  // Both ends are included, so the first or the last piece can be empty; at2 starts equal to at,
  // which makes the middle one empty too.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    for (std::size_t at2 = at; at2 <= text.size(); at2 += 7) {
      host::KeyScript script;
      host::KeyScriptParser parser(script);
      EXPECT_FALSE(parser.feed(text.substr(0, at)));
      EXPECT_FALSE(parser.feed(text.substr(at, at2 - at)));
      EXPECT_FALSE(parser.feed(text.substr(at2)));
      EXPECT_FALSE(parser.finish());
      EXPECT_EQ(render(script), render(whole)) << "cut at " << at << " and " << at2;
      // render shows only keys and snaps; the comparison also covers the places where they were
      // written.
      EXPECT_TRUE(script == whole) << "places, cut at " << at << " and " << at2;
    }
  }
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script("F3 snap", script).has_value());
  host::KeyScriptParser parser(script);
  // The piece starts with a snap right after the stored one, so undoing it must leave one snap,
  // not two. It ends inside a word: F is no error until the next piece makes it Foo.
  EXPECT_FALSE(parser.feed("snap [a b] F"));
  const auto error = parser.feed("oo F1");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->token, "Foo");
  EXPECT_EQ(render(script), "F3 snap");
}

// A faulty script cut anywhere fails as it does whole, with the same message
// (its token not cut short where the message shows it).
TEST(KeyScript, PiecesCutAnywhereFailAsTheWhole) {
  // Far longer than the 40 characters a message shows, so the cuts also fall beyond the shown part
  // of the token.
  const std::string long_word(300, 'x');
  for (const std::string& text :
       {std::string("F1\n\"ab\"cd F2\n"), std::string("F1 Fooo F2"), std::string("\"a\\\n\"b\""),
        std::string("[a\n[b]"), std::string("# c\n]"), "F1 " + long_word + " F2",
        std::string("\"ab\"") + long_word, std::string("[a snap]"), std::string("\"abc")}) {
    host::KeyScript whole;
    const auto want = host::parse_key_script(text, whole);
    ASSERT_TRUE(want.has_value()) << text;
    for (std::size_t at = 0; at <= text.size(); ++at) {
      host::KeyScript script;
      host::KeyScriptParser parser(script);
      auto error = parser.feed(text.substr(0, at));
      if (!error) error = parser.feed(text.substr(at));
      // Some faults show only at the end: "abc without its closing quote could still go on in
      // another piece until finish is called.
      if (!error) error = parser.finish();
      ASSERT_TRUE(error.has_value()) << text << " cut at " << at;
      EXPECT_EQ(host::describe_script_error(*error, "s"), host::describe_script_error(*want, "s"))
          << " cut at " << at;
      EXPECT_EQ(script.key_count(), 0u);
    }
  }
}

// A step costs a byte for each key and a byte or two for its kind, its line
// included, whatever the mix; so do keys of many different codes.
TEST(KeyScript, KeepsAboutAByteAKey) {
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script("a [b c] [d e f] [g] snap snap [] \"hij\"", script));
  // 1 + 2 + 3 + 1 + 3 keys; the empty group gives neither a key nor a step.
  EXPECT_EQ(script.key_count(), 10u);
  EXPECT_EQ(script.snap_count(), 2u);
  host::KeyScript::Cursor at;
  std::size_t steps = 0;
  while (script.next_step(at)) ++steps;
  EXPECT_EQ(steps, 8u);  // a [b c] [d e f] g snap (twice) h i j
  // Groups of every size up to a large one read back whole.
  std::string groups, letters;
  for (char ch = 'a'; ch <= 'z'; ++ch) {
    letters += letters.empty() ? "" : " ";
    letters += ch;
    // Starts at two keys, since a group of one would render without its brackets; the last group
    // holds all 26 letters.
    if (ch > 'a') groups += (groups.empty() ? "[" : " [") + letters + "]";
  }
  host::KeyScript sizes;
  ASSERT_FALSE(host::parse_key_script(groups + "\n" + groups, sizes));
  EXPECT_EQ(render(sizes), groups + " " + groups);
  host::KeyScript run;
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += "1\n";
  ASSERT_FALSE(host::parse_key_script(keys, run));
  // Each key is on a line of its own, so a byte spent on each line change would break this bound.
  EXPECT_LT(run.stored_bytes(), 1000u + 64);
  // 600 codes: past the first 124 each key's code takes a byte or two more.
  host::KeyScript many;
  std::string codes;
  for (int round = 0; round < 2; ++round) {
    for (int code = 1; code <= 600; ++code) {
      char name[32];
      // A line takes 22 characters and the terminating null, which fits the 32 of name.
      std::snprintf(name, sizeof name, "key:%04X [key:%04X a]\n", code, code);
      codes += name;
    }
  }
  ASSERT_FALSE(host::parse_key_script(codes, many));
  // Two rounds of 600 lines with three keys each. The second round repeats the codes of the first.
  EXPECT_EQ(many.key_count(), 3600u);
  EXPECT_LT(many.stored_bytes(), 3600u * 3);
  // The first 30 characters cover the first line and the single key that begins the second.
  EXPECT_EQ(render(many).substr(0, 30), "key:0001 [key:0001 a] key:0002");
}

// The memory a long script takes as it is read from a file, whatever its
// shape: under 2 bytes a key, the text never held whole (glibc's heap
// figures; the sanitizers' heap gives none).
TEST(KeyScript, AMillionKeysReadInPiecesTakeUnderTwoBytesEach) {
  struct Shape {
    const char* name;
    std::string line;
    int lines;
  };
  const std::string round =
      "1 2 3 4 Enter F3 F5 S-F3 5 6 Enter F9 F4 A-F2 S-F6 F7 S-F7 F8 A-F10 F2\n";
  std::string long_line;
  for (int i = 0; i < 10000; ++i) long_line += "F5 ";
  long_line += '\n';
  // Line count times keys a line is 1,200,000 for each shape, for example 60,000 lines of 20 keys,
  // so one bound serves them all.
  for (const Shape& shape :
       {Shape{"one a line", "F5\n", 1200000}, Shape{"a group of one a line", "[F5]\n", 1200000},
        Shape{"a group of two a line", "[F5 F6]\n", 600000}, Shape{"20 a line", round, 60000},
        Shape{"10,000 a line", long_line, 120}, Shape{"text", "\"1234\"\n", 300000}}) {
    std::string text;
    for (int i = 0; i < shape.lines; ++i) text += shape.line;
    // Taken once the text is built, so that only what the script and its parser allocate is
    // counted.
    const std::size_t before = mallinfo2().uordblks;
    if (before == 0) GTEST_SKIP() << "no heap figures";
    host::KeyScript script;
    host::KeyScriptParser parser(script);
    // Pieces end without regard to tokens: with "F5\n", 65536 is 3 * 21845 + 1, so the first cut
    // falls between F and 5. substr shortens the last piece to what is left.
    for (std::size_t at = 0; at < text.size(); at += 65536) {
      ASSERT_FALSE(parser.feed(std::string_view(text).substr(at, 65536)));
    }
    ASSERT_FALSE(parser.finish());
    ASSERT_EQ(script.key_count(), 1200000u) << shape.name;
    // The parser is still alive here, so whatever it holds on the heap counts too.
    EXPECT_LT(mallinfo2().uordblks - before, script.key_count() * 2) << shape.name;
  }
}

// Scripts are read in order, each appending to the steps before it.
TEST(KeyScript, ScriptsAppendInOrder) {
  host::KeyScript script;
  ASSERT_FALSE(host::parse_key_script("F1 [a b]", script).has_value());
  ASSERT_FALSE(host::parse_key_script("snap [c d]", script).has_value());
  EXPECT_EQ(render(script), "F1 [a b] snap [c d]");
}

}  // namespace
