#include "server/cash/shift_cash.h"

#include <gtest/gtest.h>

#include "server/cash/ledger.h"

namespace qz::cash {
namespace {

struct Case {
  DrawerRow row;  // 10.00 moved, seen from the drawer of register A
  const char* kind;
  ShiftCash expected;  // what it adds to a shift of nothing
};

TEST(ShiftCash, SplitsWhatMovesTheDrawerAndNothingElse) {
  const Case cases[] = {
      {{"A", "", kIn, "cash", 1000}, "sale", {0, 1000, 0, 0, 0}},
      {{"A", "", kIn, "", 1000}, "sale", {0, 1000, 0, 0, 0}},
      {{"A", "", kIn, "card", 1000}, "sale", {}},
      {{"A", "", kIn, "ewallet", 1000}, "sale", {}},
      {{"A", "", kIn, "cash", 1000}, "payment", {0, 1000, 0, 0, 0}},
      {{"A", "", kIn, "card", 1000}, "payment", {}},
      {{"A", "", kIn, "", 1000}, "manual_in", {0, 0, 1000, 0, 0}},
      {{"A", "", "sortie", "", 1000}, "manual_out", {0, 0, 0, 1000, 0}},
      {{"A", "", "decaissement", "cash", 1000}, "refund", {0, 0, 0, 0, 1000}},
      {{"A", "", "decaissement", "", 1000}, "refund", {0, 0, 0, 0, 1000}},
      {{"A", "", "decaissement", "card", 1000}, "refund", {}},
      // Paid out of the drawer, an expense or a supplier leaves it as a cash-out does.
      {{"A", "", "decaissement", "", 1000}, "expense", {0, 0, 0, 1000, 0}},
      {{"A", "", "decaissement", "card", 1000}, "expense", {}},
      {{"A", "", "decaissement", "", 1000}, "payment", {0, 0, 0, 1000, 0}},
      // Cash carried to or from another drawer.
      {{"A", "B", kTransfer, "", 1000}, "transfer_out", {0, 0, 0, 1000, 0}},
      {{"B", "A", kTransfer, "", 1000}, "transfer_out", {0, 0, 1000, 0, 0}},
      // Another register's drawer.
      {{"B", "", kIn, "cash", 1000}, "sale", {}},
      {{"B", "C", kTransfer, "", 1000}, "transfer_out", {}},
  };
  for (const auto& c : cases) {
    ShiftCash shift;
    add_to_shift(shift, c.row, c.kind, "A");
    const auto& r = c.row;
    std::string what = r.register_id + ">" + r.transfer_register_id + " " + r.type + " " + c.kind +
                       " " + r.payment_method;
    EXPECT_EQ(shift.sales, c.expected.sales) << what;
    EXPECT_EQ(shift.cash_in, c.expected.cash_in) << what;
    EXPECT_EQ(shift.cash_out, c.expected.cash_out) << what;
    EXPECT_EQ(shift.refunds, c.expected.refunds) << what;
    // One rule: the shift's expected cash moves as the drawer's does.
    DrawerCash drawer;
    add_to_drawer(drawer, r, "A");
    EXPECT_EQ(shift.expected(), drawer.net()) << what;
  }
}

TEST(ShiftCash, ExpectedIsTheFloatPlusInsLessOuts) {
  ShiftCash shift{10000, 2500, 500, 1000, 300};
  EXPECT_EQ(shift.expected(), 11700);
}

}  // namespace
}  // namespace qz::cash
