#include "picture/on_demand/shared_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

using picture::on_demand::load_library;

TEST(SharedLibrary, LooksUpEveryFunctionOrFailsWithElibacc) {
  const char* present[] = {"strlen", "memchr"};
  void* slots[2] = {};
  EXPECT_TRUE(load_library("libc.so.6", present, slots, 2));
  EXPECT_NE(slots[0], nullptr);
  EXPECT_NE(slots[1], nullptr);

  // A library that is not there, and one without a function asked for.
  errno = 0;
  EXPECT_FALSE(load_library("libcalbrix-none.so.1", present, slots, 2));
  EXPECT_EQ(errno, ELIBACC);
  const char* missing[] = {"strlen", "calbrix_no_such_function"};
  errno = 0;
  EXPECT_FALSE(load_library("libc.so.6", missing, slots, 2));
  EXPECT_EQ(errno, ELIBACC);
}

constexpr char tinfo[] = "libtinfo.so.6";
constexpr const char* tinfo_names[] = {"setupterm"};

// Out of descriptors, the library cannot be opened, and that is the reason
// given; once a descriptor is free, the next call opens it. In a child,
// which the limit may not outlive.
TEST(SharedLibrary, ALimitIsTheReasonAndTheNextCallTriesAgain) {
  if (void* loaded = dlopen(tinfo, RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << tinfo << " is loaded already";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = 0;
    for (int fd = 0; fd < 1024; ++fd) {
      if (fcntl(fd, F_GETFD) >= 0) limit.rlim_cur = static_cast<rlim_t>(fd + 1);
    }
    setrlimit(RLIMIT_NOFILE, &limit);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    errno = 0;
    if (picture::on_demand::functions<tinfo, tinfo_names>() || errno != EMFILE) _exit(1);
    limit.rlim_cur = before;
    setrlimit(RLIMIT_NOFILE, &limit);
    _exit(picture::on_demand::functions<tinfo, tinfo_names>() ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
