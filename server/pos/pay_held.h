// Paying a held order's rest at once, whole or not at all, in one write transaction:
//   POST /api/orders/pay-held {orderId, method, registerId, note} -> {order, amount, table}
// It pays what the order still owes (its total and tip less what it holds): one payment, one
// cash-in movement on the register when one is named, the order completed with balance 0, and
// its table freed unless another open order sits on it; the rest of a term sale comes off the
// customer's account. An order paid, cancelled or refunded
// meanwhile is refused with `already_paid` and nothing is written, so two tills paying the same
// held orders at once pay each one once.
#pragma once

#include "server/api/routes.h"

namespace qz::pos {

void add_pay_held_route(api::Routes& routes);

}  // namespace qz::pos
