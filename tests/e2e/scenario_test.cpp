// Scenario cases as data: every folder under cases/ is one run of calbrix
// headless, compared with the output it must give (see cases/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calbrix_process.h"
#include "json_reader.h"
#include "snapshot_text.h"

namespace {

namespace fs = std::filesystem;

// `name` is the folder's name made fit for a test name, and is also what CALBRIX_UPDATE_CASES is
// compared with; `dir` is the real path.
struct Scenario {
  std::string name;
  fs::path dir;
};

// googletest finds this by the argument's type and prints the name in its messages.
void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

// Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be opened
// gives nothing, which differs from an empty one.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

std::vector<Scenario> find_scenarios() {
  std::vector<Scenario> scenarios;
  const fs::path root = CALBRIX_CASES_DIR;
  // With the error code, a missing root gives an empty list instead of an exception while the
  // tests are being registered.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "keys")) continue;
    std::string name = entry.path().filename().string();
    // googletest takes only letters, digits and underscores here, so "key-bar" becomes "key_bar".
    // Names must stay unique: a folder "key_bar" beside it would clash.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    scenarios.push_back({name, entry.path()});
  }
  // Directory order is unspecified; sorting gives the tests a steady order.
  std::sort(scenarios.begin(), scenarios.end(),
            [](const Scenario& a, const Scenario& b) { return a.name < b.name; });
  return scenarios;
}

// Extra options of a case: white-space separated words of its `args` file.
std::vector<std::string> case_args(const Scenario& s) {
  std::vector<std::string> args = {"--headless", "--script", (s.dir / "keys").string()};
  if (const auto text = read_file(s.dir / "args")) {
    std::istringstream words(*text);
    // There is no quoting, so an argument cannot contain a space.
    for (std::string word; words >> word;) args.push_back(word);
  }
  return args;
}

// Where two outputs first part, to show instead of two whole screens.
std::string first_difference(const std::string& expected, const std::string& actual) {
  const auto want = e2e::split_lines(expected);
  const auto got = e2e::split_lines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<no line>";
    const std::string g = i < got.size() ? got[i] : "<no line>";
    if (w != g) {
      return "first difference at line " + std::to_string(i + 1) + " (snapshot " +
             std::to_string(i / e2e::text_snapshot_lines + 1) + ", row " +
             std::to_string(i % e2e::text_snapshot_lines) + "):\n  expected: " + w +
             "\n  actual:   " + g;
    }
  }
  // Reached when the split lines agree but the texts do not, as with "a" and "a\n".
  return "outputs differ only in their line ends";
}

// The attribute rows of every JSON snapshot, one line each, with an empty
// line after each snapshot.
std::string attr_rows_of_every_snapshot(const std::string& json_out) {
  std::string rows;
  for (const auto& line : e2e::split_lines(json_out)) {
    const auto snap = e2e::parse_json(line);
    const e2e::JsonValue* attr = snap ? snap->find("attr") : nullptr;
    // The marker ends up in the compared text, so the odd line shows in the failure message.
    if (!attr) return rows + "(not a snapshot: " + line + ")\n";
    for (const auto& row : attr->array) rows += row.string + "\n";
    rows += "\n";
  }
  return rows;
}

// Whether to write this case's expected files instead of checking them:
// CALBRIX_UPDATE_CASES names the cases, separated by commas, or is "all".
bool updating(const std::string& name) {
  const char* update = std::getenv("CALBRIX_UPDATE_CASES");
  if (!update) return false;
  std::istringstream names(update);
  for (std::string item; std::getline(names, item, ',');) {
    // The whole item must match, spaces included, and in the test's form of the name: key_bar for
    // a folder key-bar.
    if (item == "all" || item == name) return true;
  }
  return false;
}

class ScenarioCase : public testing::TestWithParam<Scenario> {};

// Runs calbrix once for the text, and again with the same arguments for JSON only if the case has
// an expected.attr.
TEST_P(ScenarioCase, GivesTheExpectedScreens) {
  const Scenario& s = GetParam();
  const auto args = case_args(s);
  const e2e::ProcessResult text = e2e::run_calbrix(args);
  ASSERT_FALSE(text.timed_out);
  ASSERT_EQ(text.exit_status, 0) << text.err;
  EXPECT_EQ(text.err, "");

  const fs::path expected_text = s.dir / "expected.txt";
  const fs::path expected_attr = s.dir / "expected.attr";
  std::string attr_rows;
  // The file's presence turns the attribute check on, so an empty expected.attr is enough to start
  // one and have an update fill it.
  if (fs::exists(expected_attr)) {
    auto json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const e2e::ProcessResult json = e2e::run_calbrix(json_args);
    ASSERT_EQ(json.exit_status, 0) << json.err;
    attr_rows = attr_rows_of_every_snapshot(json.out);
  }

  // Comes after the checks of the exit status, so a failed run never overwrites the expected
  // files. The skip keeps an update from counting as a pass.
  if (updating(s.name)) {
    write_file(expected_text, text.out);
    if (fs::exists(expected_attr)) write_file(expected_attr, attr_rows);
    GTEST_SKIP() << "wrote the expected output of " << s.name;
  }

  const auto want_text = read_file(expected_text);
  ASSERT_TRUE(want_text.has_value()) << "no " << expected_text;
  EXPECT_TRUE(text.out == *want_text) << first_difference(*want_text, text.out);
  if (const auto want_attr = read_file(expected_attr)) {
    EXPECT_TRUE(attr_rows == *want_attr)
        << "attributes: " << first_difference(*want_attr, attr_rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioCase, testing::ValuesIn(find_scenarios()),
                         [](const auto& info) { return info.param.name; });
// Without this, googletest reports a failure when no case folder is found.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScenarioCase);

}  // namespace
