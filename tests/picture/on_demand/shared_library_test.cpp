#include "picture/on_demand/shared_library.h"

#include <gtest/gtest.h>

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

}  // namespace
