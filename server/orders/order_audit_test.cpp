/*
 * Checks how an update is classified and how the terminal is read from a stamp. Both functions
 * work on plain values, so no hook or database is involved.
 */
#include "server/orders/order_audit.h"

#include <gtest/gtest.h>

namespace qz::orders {
namespace {

using nlohmann::json;

TEST(OrderAudit, ClassifiesAnUpdateByWhatChanged) {
  const json base = {{"status", "pending"},
                     {"total", 10},
                     {"discount", 0},
                     {"table_id", "t1"},
                     {"items", json::array({{{"id", "p1"}}})}};
  // Copies the base and replaces whole top-level keys, so a case that gives "items" swaps the full
  // list and the base stays as it was.
  auto with = [&](json changes) {
    json out = base;
    out.update(changes);
    return out;
  };
  struct Case {
    const char* name;
    json after;
    const char* expected;
  };
  // The cancelled and discount cases change the total as well, which pins the priority of the more
  // telling action over "other".
  const Case cases[] = {
      {"nothing audited", with({{"print_count", 2}}), ""},
      {"cancelled", with({{"status", "cancelled"}, {"total", 0}}), "order_voided"},
      {"lines as JSON text, same lines", with({{"items", "[{\"id\":\"p1\"}]"}}), ""},
      {"a line added", with({{"items", json::array({{{"id", "p1"}}, {{"id", "p2"}}})}}),
       "items_modified"},
      {"discount", with({{"discount", 2}, {"total", 8}}), "discount_changed"},
      {"table", with({{"table_id", "t2"}}), "table_changed"},
      {"a cent that rounds away", with({{"total", 10.001}}), ""},
      {"paid", with({{"amount_paid", 10}, {"payment_status", "paid"}}), "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_update(base, c.after), c.expected) << c.name;
  // Leaving a void is no void.
  EXPECT_EQ(classify_update(with({{"status", "cancelled"}}), with({{"status", "refunded"}})),
            "other");
}

TEST(OrderAudit, ReadsTheTerminalFromTheStamp) {
  // Only a stamp with two colons names a terminal; with one colon, the second part is the origin.
  EXPECT_EQ(terminal_of("Ana:3f2a9c:order_edit"), "3f2a9c");
  EXPECT_EQ(terminal_of("Ana:recovery"), "");
  EXPECT_EQ(terminal_of("Ana"), "");
  EXPECT_EQ(terminal_of(""), "");
}

}  // namespace
}  // namespace qz::orders
