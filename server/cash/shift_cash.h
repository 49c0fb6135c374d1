// The cash a drawer should hold at the end of a shift: the float it opened with, plus the cash
// taken for sales and put in by hand, less the cash paid back for refunds and taken out by hand.
// Card and e-wallet takings never enter the drawer; expenses, supplier payments and transfers are
// the registers' business, not the shift's.
#pragma once

#include <cstdint>
#include <string>

#include "server/db/sqlite.h"

namespace qz::cash {

struct ShiftCash {
  int64_t opening = 0;  // the float, in cents like every figure here
  int64_t sales = 0;    // cash sales and cash settlements of held orders
  int64_t cash_in = 0;
  int64_t cash_out = 0;
  int64_t refunds = 0;
  int64_t expected() const { return opening + sales + cash_in - cash_out - refunds; }
};

// Adds one movement of the drawer's register to the shift, by its direction (`type`), kind
// (`operation_type`) and method; an empty method is cash, as the reports read it.
void add_to_shift(ShiftCash& shift, const std::string& type, const std::string& kind,
                  const std::string& method, int64_t cents);

// The shift of `register_id` that opened with `opening_cents` (its own movement
// `opening_movement_id`, left out of the sums) at `from`, up to `to` inclusive (server
// date-times); every movement of the register in the range counts, whatever day it fell on.
ShiftCash shift_cash(db::Connection& conn, const std::string& register_id,
                     const std::string& opening_movement_id, int64_t opening_cents,
                     const std::string& from, const std::string& to);

}  // namespace qz::cash
