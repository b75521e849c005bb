/*
 * Checks which settings of the locale variables make host::take_user_locale() return a warning,
 * and which parts of the C locale it changes. The fixture unsets the variables before each test,
 * so that the machine's own settings don't decide the result, and each test then sets just the
 * ones it is about. The environment and the C locale belong to the whole process, so both are put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/user_locale.h"

namespace {

// The environment's locale variables set for one test, and everything put
// back after it.
class UserLocale : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : variables) {
      const char* value = std::getenv(v);
      saved_.emplace_back(value ? value : "", value != nullptr);
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(variables); ++i) {
      if (saved_[i].second) {
        setenv(variables[i], saved_[i].first.c_str(), 1);
      } else {
        unsetenv(variables[i]);
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  static constexpr const char* variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // One entry for each of variables, in the same order; the bool tells a variable that was unset
  // from one set to the empty string.
  std::vector<std::pair<std::string, bool>> saved_;
};

TEST_F(UserLocale, AMissingUtf8LocaleIsNamedInOneLine) {
  setenv("LANG", "xx_YY.UTF-8", 1);
  const auto warning = host::take_user_locale();
  ASSERT_TRUE(warning);
  EXPECT_NE(warning->find("'xx_YY.UTF-8' (from LANG) is not installed"), std::string::npos)
      << *warning;
  EXPECT_EQ(warning->find('\n'), std::string::npos);

  // LANG still names its missing locale here, so this also checks that LC_ALL comes first.
  setenv("LC_ALL", "zz_ZZ.utf8", 1);
  ASSERT_TRUE(host::take_user_locale());
  EXPECT_NE(host::take_user_locale()->find("(from LC_ALL)"), std::string::npos);
}

TEST_F(UserLocale, AnInstalledOrAnAsciiLocaleIsNoMatter) {
  // xx_YY doesn't ask for UTF-8, so it gives no warning, unlike xx_YY.UTF-8 above.
  for (const char* lang : {"C.UTF-8", "C", "POSIX", "xx_YY"}) {
    setenv("LANG", lang, 1);
    EXPECT_FALSE(host::take_user_locale()) << lang;
  }
  unsetenv("LANG");
  EXPECT_FALSE(host::take_user_locale());
}

// A missing catalogue for messages leaves the characters UTF-8.
TEST_F(UserLocale, OnlyTheCharacterSetCounts) {
  setenv("LC_CTYPE", "C.UTF-8", 1);
  setenv("LANG", "xx_YY.UTF-8", 1);
  EXPECT_FALSE(host::take_user_locale());
}

// Only the character set comes from the environment.
TEST_F(UserLocale, OnlyTheCharacterSetIsTaken) {
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_FALSE(host::take_user_locale());
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C");
}

}  // namespace
