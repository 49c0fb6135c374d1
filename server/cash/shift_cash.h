// The cash a drawer should hold at the end of a shift: the float it opened with, moved by what
// the drawer rule (drawer.h) says moves the drawer, split for the cashier into cash sales, cash
// refunds, and every other cash put in or taken out (by hand, for an expense or a supplier, or
// carried to or from another register). Card and e-wallet takings never enter the drawer; the
// shift's Z ticket lists them beside it, read from the same movements by the same tests.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "server/cash/drawer.h"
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

// What the register took over the shift by tender method, what it gave back in any tender, and
// the orders it took money for.
struct ShiftTakings {
  int64_t cash = 0, card = 0, other = 0, refunds = 0;  // cents
  std::set<std::string> orders;
  int64_t gross() const { return cash + card + other; }
};

struct Shift {
  ShiftCash cash;
  ShiftTakings takings;
};

// Adds what one movement (`row`, of kind `operation_type` `kind`) does to the drawer of
// `register_id` to the shift: the expected cash moves exactly as `add_to_drawer` moves it.
void add_to_shift(ShiftCash& shift, const DrawerRow& row, const std::string& kind,
                  const std::string& register_id);

// Adds one movement of `register_id` (for the order `order_id`, or none) to the takings.
void add_to_takings(ShiftTakings& takings, const DrawerRow& row, const std::string& kind,
                    const std::string& order_id, const std::string& register_id);

// The shift of `register_id` that opened with `opening_cents` (its own movement
// `opening_movement_id`, left out of the sums) at `from`, up to `to` inclusive (server
// date-times), in one read of its movements; every movement of the register in the range
// counts, whatever day it fell on.
Shift read_shift(db::Connection& conn, const std::string& register_id,
                 const std::string& opening_movement_id, int64_t opening_cents,
                 const std::string& from, const std::string& to);

}  // namespace qz::cash
