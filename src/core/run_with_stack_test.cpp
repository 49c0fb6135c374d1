/*
 * Checks that the body runs on a different thread whose real stack, as the system reports it, is
 * as large as requested.
 */
#include "src/core/run_with_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace quenzo {
namespace {

TEST(RunWithStack, BodyRunsOnThreadWithRequestedStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const auto error = run_with_stack(8 * 1024 * 1024, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_EQ(error, "");
  EXPECT_TRUE(other_thread);
  // At least, not exactly: the system may provide more than was asked for.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

}  // namespace
}  // namespace quenzo
