/*
 * Runs each case of the shared JSON table through the order money functions, with members a case
 * leaves out read as empty, false or 0.
 */
#include "server/reports/order_money.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace qz::reports {
namespace {

// The pages' order money reads the same table (web/pos/orders/orderMoney.test.ts).
TEST(OrderMoney, FollowsThePagesCaseTable) {
  std::ifstream in(std::string(QZ_REPO_DIR) + "/web/pos/orders/orderMoney.cases.json");
  // Stops here when the file cannot be opened, since parsing an unreadable stream would throw
  // instead.
  ASSERT_TRUE(in) << "case table missing";
  auto cases = nlohmann::json::parse(in);
  // A table emptied by mistake would otherwise pass without checking anything.
  ASSERT_GT(cases.size(), 5u);
  for (const auto& c : cases) {
    const auto& o = c["order"];
    MoneyOrder order{o.value("status", ""),        o.value("paymentStatus", ""),
                     o.value("paymentMethod", ""), o.value("isTermPayment", false),
                     o.value("total", 0.0),        o.value("amountPaid", 0.0)};
    std::string why = c["why"];
    EXPECT_DOUBLE_EQ(collected(order), c["collected"].get<double>()) << why;
    EXPECT_DOUBLE_EQ(pending(order), c["pending"].get<double>()) << why;
    EXPECT_EQ(is_refunded_or_cancelled(order), c["refundedOrCancelled"].get<bool>()) << why;
  }
}

}  // namespace
}  // namespace qz::reports
