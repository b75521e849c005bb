// The man page as a reader gets it: in 80 columns without a warning from
// man, clean for mandoc's lint, and with a sentence's spacing only where a
// sentence ends. Several people edit the page; these keep its layout true.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calbrix_process.h"
#include "snapshot_text.h"

namespace {

using e2e::ProcessResult;
using e2e::run_program;

// Runs a tool through env, so that it is found on PATH and the variables
// given before it are set; status 127 is env's "not found".
ProcessResult run_tool(const std::vector<std::string>& args) {
  return run_program("/usr/bin/env", args);
}

bool tool_exists(const std::string& name) {
  return run_tool({"sh", "-c", "command -v " + name}).exit_status == 0;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

class ManPageIn80Columns : public testing::TestWithParam<const char*> {};

// man renders the page for the locale's character set: UTF-8 quotes and
// dashes in one, their ASCII forms (sometimes wider) in the other.
TEST_P(ManPageIn80Columns, RendersWithoutAWarningAndNoLineWider) {
  if (!tool_exists("man")) GTEST_SKIP() << "man is not installed (scripts/setup --package)";
  const ProcessResult r = run_tool({std::string("LC_ALL=") + GetParam(), "MANWIDTH=80",
                                    "MANPAGER=cat", "man", "--warnings", "-l", CALBRIX_MAN_PAGE});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "") << "man --warnings";
  const std::vector<std::string> lines = e2e::split_lines(r.out);
  EXPECT_GT(lines.size(), 100u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(columns(lines[i]), 80u) << "line " << i + 1 << ": " << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ManPageIn80Columns, testing::Values("C.UTF-8", "C"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "C" ? "Ascii" : "Utf8";
                         });

TEST(ManPage, IsCleanForMandocsLint) {
  if (!tool_exists("mandoc")) GTEST_SKIP() << "mandoc is not installed";
  const ProcessResult r = run_tool({"mandoc", "-T", "lint", CALBRIX_MAN_PAGE});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// roff takes a text line that ends in . ! or ? (closing brackets and quotes
// after it included) for a sentence's end and puts two spaces after it; a
// sentence that goes on in lower case there needs \& after the mark.
TEST(ManPage, PutsASentenceSpaceOnlyWhereASentenceEnds) {
  std::ifstream file(CALBRIX_MAN_PAGE);
  std::stringstream text;
  text << file.rdbuf();
  const std::vector<std::string> lines = e2e::split_lines(text.str());
  const std::regex ends_a_sentence(R"([.!?][)\]"'*]*$)");
  const std::regex font_macro(R"(^\.(B|I|BR|RB|BI|IB|IR|RI) )");
  const std::regex goes_on(R"(^(\.(B|I|BR|RB|BI|IB|IR|RI) )?[a-z(])");
  bool in_table = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == ".TS") in_table = true;
    if (lines[i] == ".TE") in_table = false;
    if (in_table) continue;
    const bool is_text = !lines[i].starts_with(".") || std::regex_search(lines[i], font_macro);
    EXPECT_FALSE(is_text && std::regex_search(lines[i], ends_a_sentence) &&
                 std::regex_search(lines[i + 1], goes_on))
        << "line " << i + 1 << ": " << lines[i] << " / " << lines[i + 1];
  }
}

}  // namespace
