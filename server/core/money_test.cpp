/*
 * Pins down the rounding, the null and non-number cases, and the integer form of whole amounts.
 */
#include "server/core/money.h"

#include <gtest/gtest.h>

namespace qz::money {
namespace {

using nlohmann::json;

TEST(Cents, RoundsToTheCentAndBack) {
  EXPECT_EQ(to_cents(json(12.5)), 1250);
  // The double sum is slightly above 0.3, yet gives exactly 30 cents.
  EXPECT_EQ(to_cents(json(0.1 + 0.2)), 30);
  EXPECT_EQ(to_cents(json(19.999)), 2000);
  // -0.5 cents rounds away from zero.
  EXPECT_EQ(to_cents(json(-0.005)), -1);
  EXPECT_EQ(to_cents(json(1000000000)), 100000000000);
  EXPECT_EQ(to_cents(json()), 0);
  EXPECT_EQ(to_cents(json("12")), std::nullopt);
  EXPECT_EQ(from_cents(11250), json(112.5));
  EXPECT_TRUE(from_cents(10000).is_number_integer());
  EXPECT_EQ(from_cents(-1500), json(-15));
}

}  // namespace
}  // namespace qz::money
