// terminfo's strings read as the formats they are: a capability that
// calbrix gives numbers is used only where its format takes numbers alone
// and is whole, so that a crafted or broken description cannot make tiparm
// read a number as a string or read past the string's end.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "host/terminal/terminfo.h"

namespace {

struct FormatCase {
  const char* format;
  const char* fault;  // "" for none
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << '"' << c.format << '"';
}

class FormatFaultTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFaultTest, NamesTheCodeThatCannotBeGivenNumbers) {
  EXPECT_EQ(host::format_fault(GetParam().format), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Terminfo, FormatFaultTest,
    testing::Values(
        // As descriptions have them: xterm's cup and setaf, a Wyse's cup
        // of constants, variables and arithmetic, printf's forms.
        FormatCase{"\x1b[%i%p1%d;%p2%dH", ""},
        FormatCase{"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", ""},
        FormatCase{"\x1d%{775}%'l'%p1%*%{5}%/%-%Py%p2%'@'%*%{4}%+%{5}%/%Px%gy%' '%/%{31}%&%c"
                   "%gx%' '%+%c\x1f",
                   ""},
        FormatCase{"%p1%:-5d|%p2%03x|%p1%#o|%p2% d|%p1%.2X|%p2%3c|%%s", ""},
        FormatCase{"%p1%!%p2%~%A%O%=%>%<%^%|%m%d", ""}, FormatCase{"plain text", ""},
        // A string where numbers go.
        FormatCase{"\x1b[%i%p1%s;%p2%dH",
                   "has %s, which takes a string where calbrix passes numbers"},
        FormatCase{"%p1%l%d", "has %l, which takes a string where calbrix passes numbers"},
        FormatCase{"%p1%:-10s", "has %:-10s, which takes a string where calbrix passes numbers"},
        FormatCase{"%p1%.5s", "has %.5s, which takes a string where calbrix passes numbers"},
        FormatCase{"%p1%3l", "has %3l, which takes a string where calbrix passes numbers"},
        // Codes cut short, at the end above all (where tiparm reads past it).
        FormatCase{"\x1b[%p1%d%", "has %, an unfinished code"},
        FormatCase{"%p1%d%'", "has %', an unfinished code"},
        FormatCase{"%'a", "has %'a, an unfinished code"},
        FormatCase{"%{12", "has %{12, an unfinished code"},
        FormatCase{"%{-1}", "has %{-, an unfinished code"},
        FormatCase{"%p", "has %p, an unfinished code"},
        FormatCase{"%p0%d", "has %p0, an unfinished code"},
        FormatCase{"%P", "has %P, an unfinished code"},
        FormatCase{"%g1", "has %g1, an unfinished code"},
        FormatCase{"%p1%5", "has %5, an unfinished code"},
        FormatCase{"%p1%:-q", "has %:-q, an unfinished code"}));

// Compiled descriptions of the test's own, read as calbrix reads $TERM's.
class CraftedEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("calbrix-terminfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    for (const char* name : {"TERM", "TERMINFO"}) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
    }
  }
  void TearDown() override {
    host::terminfo_unload();
    for (const char* name : {"TERM", "TERMINFO"}) {
      if (saved_.count(name)) {
        ::setenv(name, saved_[name].c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    std::filesystem::remove_all(dir_);
  }

  // xterm-256color with `changes` (terminfo source: "cup=..., setaf=...,"),
  // compiled as `name` and loaded.
  void load(const std::string& name, const std::string& changes) {
    host::terminfo_unload();
    const std::filesystem::path source = dir_ / (name + ".src");
    std::ofstream(source) << name << "|crafted for a test,\n\t" << changes
                          << "\n\tuse=xterm-256color,\n";
    const std::string tic =
        "tic -x -o '" + dir_.string() + "' '" + source.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(tic.c_str()), 0) << tic;
    ::setenv("TERMINFO", dir_.c_str(), 1);
    ::setenv("TERM", name.c_str(), 1);
    ASSERT_EQ(host::terminfo_load(), host::TerminfoLoad::loaded);
  }

  std::filesystem::path dir_;
  std::map<std::string, std::string> saved_;
};

TEST_F(CraftedEntryTest, ACapabilityThatCannotTakeNumbersIsNeverExpanded) {
  struct Case {
    const char* capname;
    const char* value;  // as terminfo's source writes it
    const char* fault;
  };
  for (const Case& c :
       {Case{"cup", "\\E[%i%p1%s;%p2%dH", "has %s"}, Case{"cuf", "\\E[%p1%lC", "has %l"},
        Case{"setaf", "\\E[3%p1%:-9sm", "has %:-9s"}, Case{"setab", "\\E[4%p1%dm%'", "has %'"}}) {
    SCOPED_TRACE(c.capname);
    load(std::string("crafted-") + c.capname, std::string(c.capname) + "=" + c.value + ",");
    EXPECT_TRUE(host::terminfo_format_fault(c.capname).starts_with(c.fault))
        << host::terminfo_format_fault(c.capname);
    EXPECT_EQ(host::terminfo_string(c.capname, 3, 4), "");
    // The rest of the description is as it was.
    const std::string capname = c.capname;
    if (capname != "cup") {
      EXPECT_EQ(host::terminfo_string("cup", 3, 4), "\x1b[4;5H");
    }
    if (capname != "cuf") {
      EXPECT_EQ(host::terminfo_string("cuf", 3, 0), "\x1b[3C");
    }
  }
}

// xterm's description has no pad character (npc): tputs would sleep for
// each delay while calbrix only collects the bytes. They are left out: the
// 30 s of this cup would hold up every frame, not pace the terminal.
TEST_F(CraftedEntryTest, DelaysAreNotSleptWhereTheTerminalHasNoPadCharacter) {
  load("crafted-delay", "cup=\\E[%i%p1%d;%p2%dH$<30000>, flash=\\E[?5h$<100/>\\E[?5l$<2*>x$<y,");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(host::terminfo_string("cup", 3, 4), "\x1b[4;5H");
  EXPECT_EQ(host::terminfo_string("flash"), "\x1b[?5h\x1b[?5lx$<y");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(CraftedEntryTest, AFormatUsingMoreParametersReadsZeros) {
  load("crafted-p9", "cup=\\E[%p1%d;%p2%d;%p3%d;%p9%dH,");
  EXPECT_EQ(host::terminfo_format_fault("cup"), "");
  EXPECT_EQ(host::terminfo_string("cup", 3, 4), "\x1b[3;4;0;0H");
}

TEST_F(CraftedEntryTest, ParameterizedStringsAreTheOnesMadeEachTime) {
  struct Case {
    const char* name;
    const char* changes;  // as terminfo's source writes them
  };
  // Decimal formats (a second %i counts twice, %% is a percent sign, a
  // parameter may come twice or not at all), and formats made by tiparm:
  // a delay, a conditional, a field width, characters of the values.
  for (const Case& c : {Case{"decimal", "cup=\\E[%i%p1%d;%p2%dH, cuf=\\E[%p1%dC,"},
                        Case{"twice", "cup=\\E[%i%i%p2%d;%p1%d;%p2%d%%H, cuf=%p1%d%p1%dx,"},
                        Case{"none", "cup=\\E[H, cuf=\\E[%p2%dC,"},
                        Case{"delay", "cup=\\E[%i%p1%d;%p2%dH$<5>, cuf=\\E[%p1%dC$<2>,"},
                        Case{"conditional", "cup=\\E[%?%p1%{9}%>%t%p1%d%;;%p2%dH,"},
                        Case{"width", "cup=\\E[%p1%3d;%p2%02dH, cuf=\\E[%p1%:-4dC,"},
                        Case{"characters", "cup=\\EY%p1%' '%+%c%p2%' '%+%c,"}}) {
    SCOPED_TRACE(c.name);
    load(std::string("crafted-") + c.name, c.changes);
    for (const char* capname : {"cup", "cuf"}) {
      const auto made = host::terminfo_parameterized(capname);
      ASSERT_TRUE(made) << capname;
      for (int p1 = 0; p1 < 200; ++p1) {
        for (int p2 : {0, 1, 9, 10, 79, 99, 100, 1000}) {
          ASSERT_EQ(made(p1, p2), host::terminfo_string(capname, p1, p2))
              << capname << " " << p1 << ", " << p2;
        }
      }
    }
  }
  EXPECT_FALSE(host::terminfo_parameterized("no-such-capability"));
  load("crafted-string", "cup=\\E[%i%p1%s;%p2%dH,");
  EXPECT_FALSE(host::terminfo_parameterized("cup"));
}

// Once its strings are made, libtinfo is let go: the cup made without tiparm
// goes on working with the library closed; one that needs tiparm keeps it.
TEST_F(CraftedEntryTest, TheLibraryIsLetGoUnlessACupNeedsIt) {
  const auto library_open = [] {
    void* handle = dlopen(host::terminfo_library_name(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  };
  struct Case {
    const char* name;
    const char* changes;
    bool kept;
  };
  for (const Case& c : {Case{"decimal", "cup=\\E[%i%p1%d;%p2%dH,", false},
                        Case{"characters", "cup=\\EY%p1%' '%+%c%p2%' '%+%c,", true}}) {
    SCOPED_TRACE(c.name);
    load(std::string("let-go-") + c.name, c.changes);
    const std::string want = host::terminfo_string("cup", 3, 4);
    const auto cup = host::terminfo_parameterized("cup");
    ASSERT_TRUE(cup);
    ASSERT_TRUE(library_open());
    host::terminfo_let_go();
#ifndef __SANITIZE_ADDRESS__  // where libtinfo stays mapped
    EXPECT_EQ(library_open(), c.kept);
#endif
    EXPECT_EQ(cup(3, 4), want);
    // Let go, the entry reads as one without capabilities.
    if (!c.kept) {
      EXPECT_EQ(host::terminfo_string("cup"), "");
    }
    host::terminfo_unload();
#ifndef __SANITIZE_ADDRESS__  // where libtinfo stays mapped
    EXPECT_FALSE(library_open());
#endif
  }
}

}  // namespace
