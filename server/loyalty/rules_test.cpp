/*
 * Checks the loyalty arithmetic against figures worked out by hand: the points an order earns, the
 * money value of points, and whether a gift card line counts. The earning test runs a table of
 * settings and orders through one loop, while the other two call their function directly. The
 * tests share no state, so they can run in any order.
 */
#include "server/loyalty/rules.h"

#include <gtest/gtest.h>

namespace qz::loyalty {
namespace {

using nlohmann::json;

// Tax 3 and delivery 5 are present in every order, so the cases that don't include them also prove
// they are ignored.
json order(double subtotal, double discount, json items = json::array()) {
  return {{"subtotal", subtotal}, {"discount", discount}, {"tax", 3},
          {"delivery_fee", 5},    {"items", items},       {"payment_method", "cash"}};
}

TEST(LoyaltyEarn, FollowsTheSettings) {
  // The lines add up to the subtotal of 40, so soup holds 30/40 of it and wine 10/40: with a
  // discount of 8 the starters earn (40 - 8) × 30/40 = 24.
  json lines = json::array({{{"productId", "soup"}, {"categoryId", "starters"}, {"totalPrice", 30}},
                            {{"productId", "wine"}, {"categoryId", "drinks"}, {"totalPrice", 10}}});
  struct Case {
    const char* name;
    json settings;
    json order;
    long long points;
  };
  const Case cases[] = {
      {"subtotal less discount at rate 1", {{"earn_rate", 1}}, order(40, 5.5), 34},
      {"a fraction of a point is dropped", {{"earn_rate", 0.1}}, order(40, 1), 3},
      {"19.99 earns 19, never 20", {{"earn_rate", 1}}, order(19.99, 0), 19},
      {"no rate given counts 1", json::object(), order(12, 0), 12},
      {"before manual discounts",
       {{"earn_rate", 1}, {"earn_after_manual_discounts", false}},
       order(40, 5),
       40},
      {"tax and delivery when included",
       {{"earn_rate", 1}, {"earn_include_tax", true}, {"earn_include_delivery", true}},
       order(40, 0),
       48},
      {"only the listed category's share",
       {{"earn_rate", 1}, {"earn_product_mode", "include"}, {"earn_category_ids", {"starters"}}},
       order(40, 8, lines),
       24},
      {"all but the excluded product",
       {{"earn_rate", 1}, {"earn_product_mode", "exclude"}, {"earn_product_ids", {"soup"}}},
       order(40, 0, lines),
       10},
      {"a method that does not earn",
       {{"earn_rate", 1}, {"earn_eligible_payment_methods", {"card"}}},
       order(40, 0),
       0},
      {"a discount above the subtotal earns nothing", {{"earn_rate", 1}}, order(10, 15), 0},
  };
  // The name is printed on a mismatch, and the loop goes on to the remaining cases.
  for (const auto& c : cases) EXPECT_EQ(earned_points(c.settings, c.order), c.points) << c.name;
}

TEST(LoyaltyRedeem, ValueIsPointsTimesTheValueOfOnePoint) {
  EXPECT_DOUBLE_EQ(redeem_value({{"redeem_rate", 0.1}}, 1), 0.1);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, as 0.1 has no exact binary form.
  EXPECT_DOUBLE_EQ(redeem_value({{"redeem_rate", 0.1}}, 29), 2.9);
  EXPECT_DOUBLE_EQ(redeem_value({{"redeem_rate", 0.05}}, 33), 1.65);
  EXPECT_DOUBLE_EQ(redeem_value({{"redeem_rate", 2}}, 10), 20);
  EXPECT_DOUBLE_EQ(redeem_value({{"redeem_rate", 0}}, 7), 7);
}

TEST(LoyaltyLines, GiftCardsAreLeftOutWhenAsked) {
  json card = {{"productId", "gc"}, {"isGiftCard", true}};
  // Mode "all" with empty lists leaves the gift card flag as the only possible ground for
  // exclusion.
  EXPECT_FALSE(line_counts(card, "all", json::array(), json::array(), true));
  EXPECT_TRUE(line_counts(card, "all", json::array(), json::array(), false));
}

}  // namespace
}  // namespace qz::loyalty
