// The item lines of the counted orders. SQLite walks each order's items with json_each and takes
// out the members a report reads, so that no order's items are parsed in C++; the lines come in
// report order (the order's place among the counted ones, then the item's own), which decides
// ties.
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
  double amount = 0;     // base price times that quantity
};
struct SalesLines {
  std::vector<SoldProduct> products;  // in the order first met
  double total_items = 0;             // every item's quantity as written
};
// `counted` lies in `range`, in report order.
SalesLines sales_lines(db::Connection& conn, const db::Store& store, const Range& range,
                       const std::vector<const OrderRow*>& counted);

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
std::vector<EarningLine> earning_lines(db::Connection& conn, const db::Store& store,
                                       const Range& range,
                                       const std::vector<const OrderRow*>& counted,
                                       const std::vector<double>& shares);

}  // namespace qz::reports
