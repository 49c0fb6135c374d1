// The cash in a drawer, as a cashier counts it at the end of a day or a shift. Only cash moves
// it: the cash tenders of sales and payments come in; cash refunds, cash-outs, expenses and
// supplier payments go out; a transfer leaves its source and enters its destination. Card and
// app takings never sit in a drawer, so they never make the count look short.
#pragma once

#include <cstdint>
#include <string>

#include "server/db/sqlite.h"

namespace qz::cash {

// A movement's method as the drawer reads it: a movement without one (a cash-out, an expense, a
// transfer) is cash.
bool is_cash(const std::string& payment_method);

struct DrawerRow {
  std::string register_id, transfer_register_id, type, payment_method;
  int64_t cents = 0;
};

struct DrawerCash {
  int64_t cash_in = 0, cash_out = 0;  // cents
  int64_t net() const { return cash_in - cash_out; }
  // The cash the drawer should hold, given what it opened with.
  int64_t expected(int64_t opening) const { return opening + net(); }
};

// What one movement does to the drawer of `register_id`; with no register named, the drawers of
// every register together, between which a transfer moves nothing.
void add_to_drawer(DrawerCash& drawer, const DrawerRow& row, const std::string& register_id);

// The drawer's cash movements created between `from` and `to` (stored date-time texts, both
// included); every register's when `register_id` is empty.
DrawerCash drawer_cash(db::Connection& conn, const std::string& register_id,
                       const std::string& from, const std::string& to);

}  // namespace qz::cash
