/*
 * Checks the sale figures against the case table shared with the pages, and against an order whose
 * lines are stored as text.
 */
#include "server/pos/sale_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace qz::pos {
namespace {

// The pages read the same table (web/pos/orders/saleTotals.test.ts).
TEST(SaleTotals, FollowTheTillsCaseTable) {
  std::ifstream in(std::string(QZ_REPO_DIR) + "/web/pos/orders/saleTotals.cases.json");
  ASSERT_TRUE(in) << "case table missing";
  auto cases = nlohmann::json::parse(in);
  // Guards against a nearly empty table, which would let the loop pass while checking next to
  // nothing.
  ASSERT_GT(cases.size(), 5u);
  for (const auto& c : cases) {
    std::string why = c["why"];
    SaleTotals got = sale_totals(c["order"]);
    // Rounded because a decimal amount times 100 may land just beside the whole cent.
    EXPECT_EQ(got.subtotal, std::llround(c["subtotal"].get<double>() * 100)) << why;
    EXPECT_EQ(got.total, std::llround(c["total"].get<double>() * 100)) << why;
    EXPECT_EQ(adds_up(c["order"]), c["addsUp"].get<bool>()) << why;
  }
}

// Both the list and its numbers are text here: 4.5 times 2 must still give 900 cents.
TEST(SaleTotals, ReadTheLinesAsStoredText) {
  nlohmann::json order = {
      {"items", R"([{"basePrice": "4.5", "quantity": "2"}])"}, {"subtotal", 9}, {"total", 9}};
  EXPECT_TRUE(adds_up(order));
}

}  // namespace
}  // namespace qz::pos
