// The rows of a time range that the sales report, the closures and the owner analytics read,
// straight from SQLite in one read transaction; collections that do not exist yet (stock) count
// as empty.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "server/db/sqlite.h"
#include "server/db/store.h"
#include "server/query/datetime.h"
#include "server/reports/order_money.h"

namespace qz::reports {

using nlohmann::json;
using query::SysMillis;

// Both ends included; a reversed range is read as the same interval.
struct Range {
  SysMillis start, end;
  std::string from, to;  // the stored text form, compared as text in SQL
  bool contains(SysMillis t) const { return start <= t && t <= end; }
};

// The range named by two body members; 400 naming the member when one is missing or no date.
Range read_range(const json& body, const char* from_key, const char* to_key);
// An instant of the body; 400 naming `key` when it is not a date text.
SysMillis read_instant(const json& body, const char* key);

struct OrderRow : MoneyOrder {
  std::string id, order_number, timestamp, waiter_id, waiter_name, customer_id, operator_name;
  // The register the sale was rung up on (empty for orders that never went through a till).
  std::string register_id;
  SysMillis at{};
  double tip = 0, guests = 0, total_cogs = 0;
  // The lines before any discount, every discount (promotions and points included), the
  // promotions' part of it, and the VAT.
  double subtotal = 0, discount = 0, promotions = 0, tax = 0;
};

struct CashRow {
  std::string register_id, type, operation_type, payment_method, related_order_id;
  double amount = 0;
  std::string transfer_register_id, id;
};

// The drawers' cash at a range's start (of one register, or of all when none is named), whatever
// shifts open or close in it, and the movements the range's cash leaves out: each shift's
// unexplained opening difference and closing difference, which thus show in the range's
// difference as on their shift.
// An opening count explained (to or from the safe) is a movement of the range like any other.
struct ShiftFloats {
  long long opening = 0;            // cents
  std::set<std::string> movements;  // left out of the range's cash
  // Shift openings' cash taken to or brought from the safe: the drawer's, neither takings nor
  // cash-outs.
  std::set<std::string> safe;
};

struct ExpenseRow {
  std::string date, source_id, category_id, category_name, payment_method;
  double amount = 0;
};

// An item object of an order, with the members a report reads.
struct ItemLine {
  std::size_t order = 0;  // the order's place in the answer of `orders_in`
  long long index = 0;    // the item's place in its order
  std::string id, name, category;
  double quantity = 0, price = 0;
};

// Orders whose `timestamp` lies in the range, newest first, then by id. Given `members` (five SQL
// expressions over the item `i.value`: id, name, quantity, price, category), SQLite also walks
// each order's items with json_each in the same pass and `lines` receives them in that order;
// items that are not a list of objects read as none.
std::vector<OrderRow> orders_in(db::Connection& conn, const Range& r,
                                const std::string& members = "",
                                std::vector<ItemLine>* lines = nullptr);
// Cash movements created in the range, newest first.
std::vector<CashRow> cash_rows_in(db::Connection& conn, const db::Store& store, const Range& r);
// The cash at the range's start and the opening differences inside it.
ShiftFloats shift_floats_in(db::Connection& conn, const db::Store& store, const Range& r,
                            const std::string& register_id);
// Expenses dated in the range, newest first, with their category's name.
std::vector<ExpenseRow> expenses_in(db::Connection& conn, const db::Store& store, const Range& r);
// The value of the waste movements created in the range.
double waste_in(db::Connection& conn, const db::Store& store, const Range& r);

// The operator of an order: its `updatedBy` up to the first colon, trimmed.
std::string operator_of(const std::string& updated_by);

// Money is summed in whole cents so that 0.1 + 0.2 − 0.3 is 0.
inline long long to_cents(double amount) { return std::llround(amount * 100); }
inline double from_cents(long long cents) { return static_cast<double>(cents) / 100; }

}  // namespace qz::reports

namespace qz::reports {

struct Purchases {
  double purchases = 0, paid = 0;
};
// Stock received in the range (all registers) against what suppliers were paid in it, from the
// given register when one is named; cancelled receipts and payments count for nothing.
Purchases purchases_in(db::Connection& conn, const db::Store& store, const Range& r,
                       const std::string& register_id);

}  // namespace qz::reports
