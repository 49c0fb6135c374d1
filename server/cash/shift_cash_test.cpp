#include "server/cash/shift_cash.h"

#include <gtest/gtest.h>

namespace qz::cash {
namespace {

struct Case {
  const char* type;
  const char* kind;
  const char* method;
  ShiftCash expected;  // what 10.00 of this movement adds to a shift of nothing
};

TEST(ShiftCash, CountsOnlyTheCashThatEntersOrLeavesTheDrawer) {
  const Case cases[] = {
      {"encaissement", "sale", "cash", {0, 1000, 0, 0, 0}},
      {"encaissement", "sale", "", {0, 1000, 0, 0, 0}},
      {"encaissement", "sale", "card", {}},
      {"encaissement", "sale", "ewallet", {}},
      {"encaissement", "payment", "cash", {0, 1000, 0, 0, 0}},
      {"encaissement", "payment", "card", {}},
      {"encaissement", "manual_in", "", {0, 0, 1000, 0, 0}},
      {"sortie", "manual_out", "", {0, 0, 0, 1000, 0}},
      {"decaissement", "refund", "cash", {0, 0, 0, 0, 1000}},
      {"decaissement", "refund", "", {0, 0, 0, 0, 1000}},
      {"decaissement", "refund", "card", {}},
      {"decaissement", "expense", "", {}},
      {"decaissement", "payment", "", {}},
      {"transfert", "transfer_out", "", {}},
      {"transfert", "manual_out", "", {}},
  };
  for (const auto& c : cases) {
    ShiftCash shift;
    add_to_shift(shift, c.type, c.kind, c.method, 1000);
    EXPECT_EQ(shift.sales, c.expected.sales) << c.type << " " << c.kind << " " << c.method;
    EXPECT_EQ(shift.cash_in, c.expected.cash_in) << c.kind;
    EXPECT_EQ(shift.cash_out, c.expected.cash_out) << c.kind;
    EXPECT_EQ(shift.refunds, c.expected.refunds) << c.kind;
  }
}

TEST(ShiftCash, ExpectedIsTheFloatPlusInsLessOuts) {
  ShiftCash shift{10000, 2500, 500, 1000, 300};
  EXPECT_EQ(shift.expected(), 11700);
}

}  // namespace
}  // namespace qz::cash
