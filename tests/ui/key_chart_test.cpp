// The key table's names are the one key chart: the help page (the
// original's own screen) shows them, and the charts that the manual and the
// web page's key bar write out for themselves must say the same, key by key.
// (--help's chart is made from the table.)
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "program_fixture.h"
#include "support/text_file.h"
#include "ui/key_loop.h"

namespace {

using console::KeyCode;
namespace key = console::key;

using test_support::lines_of;

std::string read_source_file(const std::string& path) {
  const std::string text = test_support::read_file(std::string(CALBRIX_SOURCE_DIR) + "/" + path);
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

// "S-F5" and the like (the help page's "F0" is F10); nothing for another
// name.
std::optional<KeyCode> function_key(const std::string& name) {
  static const std::regex pattern("(S-|C-|A-)?F([0-9]+)");
  std::smatch m;
  if (!std::regex_match(name, m, pattern)) return std::nullopt;
  int number = std::stoi(m[2]);
  if (number == 0) number = 10;
  if (number < 1 || number > 10) return std::nullopt;
  const std::string modifier = m[1];
  if (modifier == "S-") return key::shift_f(number);
  if (modifier == "C-") return key::ctrl_f(number);
  if (modifier == "A-") return key::alt_f(number);
  return key::f(number);
}

std::string name_of(KeyCode code) {
  const char* name = ui::key_chart_name(code);
  return name ? name : "";
}

// Every function key, F1 to F10 alone and with each modifier, with the
// name the key table gives it ("" for none).
std::map<KeyCode, std::string> table_chart() {
  std::map<KeyCode, std::string> chart;
  for (int number = 1; number <= 10; ++number) {
    for (const KeyCode code :
         {key::f(number), key::shift_f(number), key::ctrl_f(number), key::alt_f(number)}) {
      chart[code] = name_of(code);
    }
  }
  return chart;
}

// A chart read from somewhere, with every function key the table names and
// none it does not.
void expect_table_chart(const std::map<KeyCode, std::string>& chart) {
  for (const auto& [code, name] : table_chart()) {
    const auto found = chart.find(code);
    const std::string said = found == chart.end() ? "" : found->second;
    EXPECT_EQ(said, name) << "key " << std::hex << code;
  }
  EXPECT_EQ(chart.size(), 32u) << "the function keys that do something";
}

// The program's binding does what its names say (the key loop's tests) and
// is named as the help page names it.
class HelpPageChart : public ui_test::ProgramFixture {};

TEST_F(HelpPageChart, NamesEveryKeyAsTheKeyTableDoes) {
  using namespace ui_test::keys;
  ui_test::Picture chart;
  int waits = 0;
  host.on_wait = [&](pc::Machine& m) {
    if (++waits == 3) chart = ui_test::window_chars(m);  // title, credit, chart
  };
  host.add_keys({f1, key_x, key_x, shift_f1});
  run_program();
  ASSERT_GE(chart.size(), 12u);

  // The header says which modifier each column of eight has: "+SFT" over
  // the column of Shift, and so on; the first column is the key alone.
  const std::string header = chart[1].substr(std::string("║").size() + 1);
  std::map<std::size_t, std::string> modifier_at = {{4, ""}};
  for (const auto& [label, prefix] :
       std::map<std::string, std::string>{{"+SFT", "S-"}, {"+ALT", "A-"}, {"+CTR", "C-"}}) {
    const std::size_t at = header.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    modifier_at[at] = prefix;
  }
  std::map<KeyCode, std::string> shown;
  for (std::size_t row = 2; row < 12; ++row) {
    const std::string line = chart[row].substr(std::string("║").size() + 1);
    const std::string key_label = line.substr(0, line.find(' '));
    for (const auto& [at, prefix] : modifier_at) {
      const auto code = function_key(prefix + key_label);
      ASSERT_TRUE(code) << line;
      // A name starts right at its column; what is further in belongs to
      // the right-hand notes ("<%> Bin").
      if (at >= line.size() || line[at] == ' ') continue;
      shown[*code] = line.substr(at, line.find(' ', at) - at);
    }
  }
  // The quit key is handled before the table, with a name of its own.
  EXPECT_EQ(name_of(key::shift_f(1)), "Quit");
  expect_table_chart(shown);
  // Ret Wrd: Enter's name, in the notes beside the chart.
  EXPECT_NE(chart[7].find("Ret " + name_of(key::enter)), std::string::npos) << chart[7];
}

// The manual's tables, their cells apart by tabs, "\-" as "-".
std::vector<std::vector<std::string>> man_page_table(const std::string& section) {
  std::vector<std::vector<std::string>> rows;
  bool in_section = false, in_table = false;
  for (std::string line : lines_of(read_source_file("doc/calbrix.1"))) {
    for (std::size_t at = line.find("\\-"); at != line.npos; at = line.find("\\-", at)) {
      line.replace(at, 2, "-");
    }
    if (line.starts_with(".SH")) in_section = line == ".SH " + section;
    if (!in_section) continue;
    if (line == ".TS" || line == ".TE") {
      if (line == ".TE" && in_table) break;
      in_table = line == ".TS";
      continue;
    }
    if (!in_table || line.find('\t') == line.npos) continue;
    std::vector<std::string>& cells = rows.emplace_back();
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  }
  return rows;
}

// KEYS: pairs of key and name on each row; a name may have a few words of
// explanation after it, in brackets.
TEST(ManPageChart, TheKeysTableNamesEveryKeyAsTheKeyTableDoes) {
  const auto rows = man_page_table("KEYS");
  ASSERT_EQ(rows.size(), 10u);
  std::map<KeyCode, std::string> said;
  for (const auto& cells : rows) {
    ASSERT_EQ(cells.size() % 2, 0u) << cells[0];
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      const auto code = function_key(cells[i]);
      ASSERT_TRUE(code) << cells[i];
      const std::string& text = cells[i + 1];
      const std::size_t end = text.find(' ');
      said[*code] = text.substr(0, end);
      if (end != text.npos) {
        EXPECT_TRUE(text.substr(end).starts_with(" (") && text.ends_with(")")) << text;
      }
    }
  }
  expect_table_chart(said);
}

// REGISTERS: key, name, what it changes; Enter's name as the help page's
// notes give it, with the key ("Ret Wrd").
TEST(ManPageChart, TheRegistersTableNamesEveryKeyAsTheKeyTableDoes) {
  const auto rows = man_page_table("REGISTERS");
  ASSERT_GT(rows.size(), 1u);
  std::map<KeyCode, std::string> said;
  bool enter_seen = false;
  for (std::size_t i = 1; i < rows.size(); ++i) {  // after the heading row
    const auto& cells = rows[i];
    ASSERT_EQ(cells.size(), 3u) << cells[0];
    if (cells[0] == "Enter") {
      enter_seen = true;
      EXPECT_EQ(cells[1], "Ret " + name_of(key::enter));
      continue;
    }
    const auto code = function_key(cells[0]);
    ASSERT_TRUE(code) << cells[0];
    said[*code] = cells[1];
  }
  EXPECT_TRUE(enter_seen);
  expect_table_chart(said);
}

// The web page's key bar: for each function key its names alone and with
// each latch, in the order that the page's column map gives.
TEST(WebPageChart, TheKeyBarNamesEveryKeyAsTheKeyTableDoes) {
  const std::string page = read_source_file("web/page.js");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(const column = \{([^}]*)\}\[latch\])")));
  const std::string column_map = m[1];
  std::map<int, std::string> prefix_of_column;
  const std::regex column_entry(R"((null|S|C|A): ([0-9]))");
  for (auto it = std::sregex_iterator(column_map.begin(), column_map.end(), column_entry);
       it != std::sregex_iterator(); ++it) {
    const std::string latch = (*it)[1];
    prefix_of_column[std::stoi((*it)[2])] = latch == "null" ? "" : latch + "-";
  }
  ASSERT_EQ(prefix_of_column.size(), 4u) << column_map;

  const std::size_t start = page.find("const functionNames = {");
  ASSERT_NE(start, std::string::npos);
  const std::string names = page.substr(start, page.find("};", start) - start);
  const std::regex row(R"((F[0-9]+): \[([^\]]*)\])");
  const std::regex quoted("'([^']*)'");
  std::map<KeyCode, std::string> said;
  int rows = 0;
  for (auto it = std::sregex_iterator(names.begin(), names.end(), row);
       it != std::sregex_iterator(); ++it, ++rows) {
    const std::string key_label = (*it)[1];
    const std::string list = (*it)[2];
    int column = 0;
    for (auto q = std::sregex_iterator(list.begin(), list.end(), quoted);
         q != std::sregex_iterator(); ++q, ++column) {
      ASSERT_TRUE(prefix_of_column.count(column)) << key_label;
      const auto code = function_key(prefix_of_column[column] + key_label);
      ASSERT_TRUE(code) << key_label;
      if (!(*q)[1].str().empty()) said[*code] = (*q)[1];
    }
    EXPECT_EQ(column, 4) << key_label;
  }
  EXPECT_EQ(rows, 10);
  expect_table_chart(said);
}

}  // namespace
