/*
 * Walks one key through free failures, growing lock-outs, the cap and a reset, passing times in so
 * that nothing sleeps.
 */
#include "server/auth/attempt_limiter.h"

#include <gtest/gtest.h>

namespace qz::auth {
namespace {

using namespace std::chrono_literals;

TEST(AttemptLimiter, LocksAfterTheFreeFailuresAndDoublesUpToTheCap) {
  AttemptLimiter limiter(3, 30s, 100s);
  auto t = AttemptLimiter::Clock::time_point{} + 1000h;
  EXPECT_EQ(limiter.failed("ann", t), 0);
  EXPECT_EQ(limiter.failed("ann", t), 0);
  EXPECT_EQ(limiter.locked_for("ann", t), 0);
  EXPECT_EQ(limiter.failed("ann", t), 30);  // the third failure locks
  EXPECT_EQ(limiter.locked_for("ann", t + 10s), 20);
  EXPECT_EQ(limiter.locked_for("bob", t), 0);  // per key
  EXPECT_EQ(limiter.failed("ann", t + 31s), 60);
  // The fifth failure would double 60 to 120 seconds, which the cap cuts to 100.
  EXPECT_EQ(limiter.failed("ann", t + 100s), 100);  // capped
  limiter.succeeded("ann");
  EXPECT_EQ(limiter.locked_for("ann", t + 101s), 0);
  // Success dropped the old count, so this is a first, free failure again.
  EXPECT_EQ(limiter.failed("ann", t + 101s), 0);
}

}  // namespace
}  // namespace qz::auth
