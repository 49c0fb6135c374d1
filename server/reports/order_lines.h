// The item lines of the counted orders, summed. SQLite walks each order's items with json_each
// (`orders_in`) and takes out the members a report reads, so that no order's items are parsed in
// C++; lines count in report order (the order's place among the counted ones, then the item's
// own), which decides ties.
#pragma once

#include <string>
#include <vector>

#include "server/reports/range_rows.h"

namespace qz::reports {

// A product of the sales report: items that have an id and a name.
struct SoldProduct {
  std::string id, name;  // the name of the last line met
  std::string category;  // the catalogue's; "Uncategorized" when it has none
  double qty = 0;        // a quantity of 0 or none counts 1
  double amount = 0;     // the line's unit price (add-ons included) times that quantity
};
struct SalesLines {
  std::vector<SoldProduct> products;  // in the order first met
  double total_items = 0;             // every item's quantity as written
};
// The item members each report reads, for `orders_in`.
extern const char* const kSalesMembers;
extern const char* const kEarningMembers;

// `place[i]` is the place of the range's order i among the counted ones, or this.
inline constexpr std::size_t kNotCounted = static_cast<std::size_t>(-1);

// `items` read with kSalesMembers.
SalesLines sales_lines(db::Connection& conn, const db::Store& store,
                       const std::vector<ItemLine>& items, const std::vector<std::size_t>& place);

// The lines of the owner's figures summed per product and category, in the order first met: a
// line's revenue is its total times the share of its order that was received (`shares[i]` for
// `counted[i]`).
struct EarningLine {
  std::string key;       // the product id, else its name; empty for neither
  std::string name;      // the first line's name, else the key
  std::string category;  // the item's own category, else the catalogue product's, by name when
                         // the catalogue knows it; "" for none
  double revenue = 0, units = 0;
};
// `items` read with kEarningMembers; `shares` by place among the counted orders.
std::vector<EarningLine> earning_lines(db::Connection& conn, const db::Store& store,
                                       const std::vector<ItemLine>& items,
                                       const std::vector<std::size_t>& place,
                                       const std::vector<double>& shares);

}  // namespace qz::reports
