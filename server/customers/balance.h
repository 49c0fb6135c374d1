// What a customer owes, as one figure kept on the customer (`current_balance`): the opening
// balance, plus the unpaid rest of each of their term sales neither cancelled nor refunded, less
// what any other sale of theirs took above what it came to (an overpayment), less their payments
// that name no order. Hooks on orders, payments and customers set it again from those rows in
// the transaction of every write that moves one of them, whichever route or page wrote it.
#pragma once

#include <cstdint>
#include <string>

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz::customers {

// The figure from the stored rows, in cents; `exclude_order_id` leaves that order out (the
// payment dialog's live sale). 0 for an unknown customer.
int64_t owed_cents(db::Connection& conn, const std::string& customer_id,
                   const std::string& exclude_order_id = "");

// The figure as stored on the customer, in cents; 0 for none.
int64_t stored_cents(db::Connection& conn, const std::string& customer_id);

// Stores the figure on the customer when it moved, inside the caller's write.
void refresh_balance(db::WriteContext& write, const db::Store& store,
                     const std::string& customer_id);

void add_balance_hooks(db::Hooks& hooks);
// POST /api/customers/balance {customerId, excludeOrderId?} -> {balance}.
void add_balance_routes(api::Routes& routes);

}  // namespace qz::customers
