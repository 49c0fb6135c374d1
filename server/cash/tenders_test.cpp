#include "server/cash/tenders.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qz::cash
