// A till sale's figures as the pages work them out (`lineTotal` of web/pos/orders/cartLines.ts, the
// subtotal and total of `computeOrderTotals` in web/pos/orders/orderTotals.ts), in whole cents, so
// the sale routes refuse an order whose total does not follow from its lines. One case table,
// web/pos/orders/saleTotals.cases.json, drives the pages' tests and these.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace qz::pos {

// A line's amount: quantity x (unit + add-ons), a weighed line's unit being its weight at the
// base price; a line without a base price counts its stored `totalPrice`.
int64_t line_cents(const nlohmann::json& line);

struct SaleTotals {
  int64_t subtotal = 0;
  int64_t total = 0;  // subtotal less the discount (never below 0) plus the tax
};
SaleTotals sale_totals(const nlohmann::json& order);

// Whether the order's `subtotal` and `total` are what its lines, `discount` and `tax` give, plus
// the delivery fee the online service added on top: a total without it is refused.
bool adds_up(const nlohmann::json& order);

}  // namespace qz::pos
