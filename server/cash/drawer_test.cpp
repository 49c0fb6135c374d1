#include "server/cash/drawer.h"

#include <gtest/gtest.h>

#include "server/cash/ledger.h"

namespace qz::cash {
namespace {

TEST(Drawer, CountsTheCashAloneAndTransfersBetweenDrawers) {
  const DrawerRow rows[] = {
      {"A", "", kIn, "cash", 1000},            // the cash tender of a split sale
      {"A", "", kIn, "card", 1035},            // its card tender never sits in the drawer
      {"A", "", "decaissement", "", 800},      // a refund paid in cash
      {"A", "", "sortie", "", 500},            // a cash-out
      {"A", "", "decaissement", "card", 300},  // a refund back to the card
      {"A", "B", kTransfer, "", 200},          // a float carried to the other drawer
  };
  DrawerCash a, b, both;
  for (const auto& row : rows) {
    add_to_drawer(a, row, "A");
    add_to_drawer(b, row, "B");
    add_to_drawer(both, row, "");
  }
  EXPECT_EQ(std::make_pair(a.cash_in, a.cash_out), std::make_pair(int64_t{1000}, int64_t{1500}));
  EXPECT_EQ(std::make_pair(b.cash_in, b.cash_out), std::make_pair(int64_t{200}, int64_t{0}));
  EXPECT_EQ(std::make_pair(both.cash_in, both.cash_out),
            std::make_pair(int64_t{1000}, int64_t{1300}));
  EXPECT_EQ(a.expected(10000), 9500);
}

TEST(Drawer, TheBalanceMovesWithCashOnly) {
  json card = {{"type", kIn}, {"amount", 10.35}, {"register_id", "A"}, {"payment_method", "card"}};
  EXPECT_EQ(effects(card), (std::vector<Move>{{"A", 0, 0, 0}}));
  card["payment_method"] = "cash";
  EXPECT_EQ(effects(card), (std::vector<Move>{{"A", 1035, 1035, 0}}));
}

}  // namespace
}  // namespace qz::cash
