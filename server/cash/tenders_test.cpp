#include "server/cash/tenders.h"

#include <gtest/gtest.h>

#include "server/core/api_error.h"

namespace qz::cash {
namespace {

std::string listed(const std::vector<Tender>& tenders) {
  std::string out;
  for (const auto& t : tenders)
    out +=
        (out.empty() ? "" : " ") + t.method + ":" + std::to_string(t.cents) + "@" + t.register_id;
  return out;
}

TEST(RefundTenders, GiveEachTenderBackAndTheRestInCash) {
  struct Case {
    int64_t paid;
    std::vector<Tender> taken;
    const char* expected;
  };
  const Case cases[] = {
      // A split sale: its cash back from the drawer, its card part to the card.
      {2035, {{"cash", 1000, ""}, {"card", 1035, ""}}, "cash:1000@R card:1035@R"},
      {600, {{"card", 600, ""}}, "card:600@R"},
      {800, {{"cash", 800, ""}}, "cash:800@R"},
      {900, {{"card", 400, ""}, {"ewallet", 500, ""}}, "card:400@R ewallet:500@R"},
      // Paid with nothing in the ledger (an order recorded by hand): all of it in cash.
      {500, {}, "cash:500@R"},
      // The card part never exceeds what is given back; what is left is cash.
      {300, {{"card", 1000, ""}}, "card:300@R"},
      {1500, {{"cash", 200, ""}, {"card", 1000, ""}}, "cash:500@R card:1000@R"},
      {0, {{"card", 1000, ""}}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(listed(refund_tenders(c.paid, c.taken, "R")), c.expected) << c.paid;
}

TEST(GiveChange, TakesTheExcessOffTheCashTendersLastFirst) {
  struct Case {
    std::vector<Tender> sent;
    int64_t due;
    const char* kept;
    int64_t cash_tendered, change;
  };
  const Case cases[] = {
      {{{"cash", 500, "R"}}, 250, "cash:250@R", 500, 250},
      {{{"card", 1000, "R"}, {"cash", 1000, "R"}}, 1500, "card:1000@R cash:500@R", 1000, 500},
      {{{"cash", 1000, "R"}, {"cash", 1000, "S"}}, 1200, "cash:1000@R cash:200@S", 2000, 800},
      // A cash tender the change uses up is dropped; an exact or short payment keeps all.
      {{{"card", 1500, "R"}, {"cash", 500, "R"}}, 1500, "card:1500@R", 500, 500},
      {{{"cash", 500, "R"}, {"card", 1000, "R"}}, 1500, "cash:500@R card:1000@R", 500, 0},
      {{{"cash", 300, "R"}}, 500, "cash:300@R", 300, 0},
  };
  for (auto c : cases) {
    Change got = give_change(c.sent, c.due);
    EXPECT_EQ(listed(c.sent), c.kept) << c.kept;
    EXPECT_EQ(got.cash_tendered, c.cash_tendered) << c.kept;
    EXPECT_EQ(got.change, c.change) << c.kept;
  }
}

TEST(GiveChange, RefusesACardAboveWhatIsDue) {
  std::vector<Tender> sent = {{"card", 2000, "R"}, {"cash", 100, "R"}};
  EXPECT_THROW(give_change(sent, 1500), ApiError);
}

}  // namespace
}  // namespace qz::cash
