#include "host/json_string.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using host::TextEncoding;

std::string json(std::string_view text, TextEncoding encoding) {
  std::string out = "[";  // what the string is appended to stays
  host::append_json_string(text, encoding, out);
  EXPECT_EQ(out.front(), '[');
  return out.substr(1);
}

struct JsonCase {
  const char* name;
  std::string bytes;
  std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* out) {
  *out << c.name;
}

std::string case_name(const testing::TestParamInfo<JsonCase>& info) {
  return info.param.name;
}

// The PC's bytes: each one the character code page 437 shows for it, in
// UTF-8; only " and \ are escaped.
class Cp437Json : public testing::TestWithParam<JsonCase> {};

TEST_P(Cp437Json, EveryByteIsItsGlyph) {
  EXPECT_EQ(json(GetParam().bytes, TextEncoding::cp437), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp437Json,
    testing::Values(JsonCase{"Ascii", "FUNC: ADD", R"("FUNC: ADD")"},
                    JsonCase{"QuoteAndBackslash", R"(a"\b)", R"("a\"\\b")"},
                    JsonCase{"Letters80hTo9Fh", "\x80\x81\x9B\x9F", "\"Çü¢ƒ\""},
                    JsonCase{"LinesAndBlocks", "\xB0\xC9\xCD\xDB", "\"░╔═█\""},
                    JsonCase{"GreekAndSigns", "\xE0\xE1\xF1\xFB\xFE", "\"αß±√■\""},
                    JsonCase{"FFhIsTheNoBreakSpace", "\xFF", "\"\u00A0\""},
                    JsonCase{"ControlCodesArePictures", std::string("\x00\x01\x1B\x7F", 4),
                             "\" ☺←⌂\""}),
    case_name);

// Text that is UTF-8 already: valid characters stay, control characters
// are \u escapes, and a byte of no valid character is its Latin-1 one.
class Utf8Json : public testing::TestWithParam<JsonCase> {};

TEST_P(Utf8Json, ValidUtf8StaysAndEveryOtherByteIsEscaped) {
  EXPECT_EQ(json(GetParam().bytes, TextEncoding::utf8), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Json,
    testing::Values(JsonCase{"Ascii", "abc 1", R"("abc 1")"},
                    JsonCase{"QuoteAndBackslash", R"(a"\b)", R"("a\"\\b")"},
                    JsonCase{"Controls", std::string("\x00\x07\x1B\x7F", 4),
                             R"("\u0000\u0007\u001b\u007f")"},
                    JsonCase{"BoxDrawing", "\xE2\x95\x90", "\"\xE2\x95\x90\""},
                    JsonCase{"TwoBytes", "\xC2\xB7", "\"\xC2\xB7\""},
                    JsonCase{"FourBytes", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
                    JsonCase{"CutAfterOne", "x\xE2", R"("x\u00e2")"},
                    JsonCase{"CutAfterTwo", "x\xE2\x95", R"("x\u00e2\u0095")"},
                    JsonCase{"CutFourByte", "\xF0\x9F\x98", R"("\u00f0\u009f\u0098")"},
                    JsonCase{"StrayContinuation", "\x95", R"("\u0095")"},
                    JsonCase{"Overlong", "\xC0\xAF", R"("\u00c0\u00af")"},
                    JsonCase{"OverlongStart", "\xE0\x80", R"("\u00e0\u0080")"},
                    JsonCase{"Surrogate", "\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
                    JsonCase{"PastU10FFFF", "\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
                    JsonCase{"Latin1", "caf\xE9!", R"("caf\u00e9!")"}),
    case_name);

// One rule for both: a character the PC shows is written the same way
// whether it came as a PC byte or as UTF-8.
TEST(JsonString, ACharacterIsWrittenAlikeFromEitherEncoding) {
  EXPECT_EQ(json("\x80\xC9\xE0 \"\\", TextEncoding::cp437), json("Ç╔α \"\\", TextEncoding::utf8));
}

}  // namespace
