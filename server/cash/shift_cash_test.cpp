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
    // The Z ticket's cash takings are the shift's cash sales, its refunds include the cash ones.
    ShiftTakings takings;
    add_to_takings(takings, r, c.kind, "order-1", "A");
    EXPECT_EQ(takings.cash, shift.sales) << what;
    EXPECT_GE(takings.refunds, shift.refunds) << what;
  }
}

TEST(ShiftCash, TakingsCountEveryTenderOfTheRegisterAndTheOrdersPaid) {
  struct Taking {
    DrawerRow row;
    const char* kind;
    const char* order;
    int64_t cash, card, other, refunds;
    size_t orders;
  };
  const Taking cases[] = {
      {{"A", "", kIn, "cash", 1000}, "sale", "o1", 1000, 0, 0, 0, 1},
      {{"A", "", kIn, "card", 1000}, "sale", "o1", 0, 1000, 0, 0, 1},
      {{"A", "", kIn, "ewallet", 1000}, "payment", "o1", 0, 0, 1000, 0, 1},
      {{"A", "", kIn, "", 1000}, "payment", "", 1000, 0, 0, 0, 0},
      {{"A", "", "decaissement", "card", 1000}, "refund", "o1", 0, 0, 0, 1000, 0},
      {{"A", "", "decaissement", "", 1000}, "refund", "o1", 0, 0, 0, 1000, 0},
      // Not takings: cash put in by hand, cash carried in, another register's sale.
      {{"A", "", kIn, "", 1000}, "manual_in", "", 0, 0, 0, 0, 0},
      {{"B", "A", kTransfer, "", 1000}, "transfer_out", "", 0, 0, 0, 0, 0},
      {{"B", "", kIn, "card", 1000}, "sale", "o2", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ShiftTakings takings;
    add_to_takings(takings, c.row, c.kind, c.order, "A");
    std::string what =
        c.row.register_id + " " + c.row.type + " " + c.kind + " " + c.row.payment_method;
    EXPECT_EQ(takings.cash, c.cash) << what;
    EXPECT_EQ(takings.card, c.card) << what;
    EXPECT_EQ(takings.other, c.other) << what;
    EXPECT_EQ(takings.refunds, c.refunds) << what;
    EXPECT_EQ(takings.orders.size(), c.orders) << what;
  }
  // A split sale is one order paid in two tenders.
  ShiftTakings split;
  add_to_takings(split, {"A", "", kIn, "cash", 1000}, "sale", "o1", "A");
  add_to_takings(split, {"A", "", kIn, "card", 1035}, "sale", "o1", "A");
  EXPECT_EQ(split.gross(), 2035);
  EXPECT_EQ(split.orders.size(), 1u);
}

TEST(ShiftCash, ExpectedIsTheFloatPlusInsLessOuts) {
  ShiftCash shift{10000, 2500, 500, 1000, 300};
  EXPECT_EQ(shift.expected(), 11700);
}

}  // namespace
}  // namespace qz::cash
