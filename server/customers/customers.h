// Customers and their credit accounts: the stored balance moves only by the server's increment,
// the loyalty figures only by the server, and a customer that orders, payments or points still
// name is kept.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::customers {

void add_hooks(db::Hooks& hooks);
// POST /api/customers/balance-delta.
void add_routes(api::Routes& routes);
// A customer's payment with its cash movement and its order's figures, in one transaction:
//   POST /api/customers/payments        {id?, customerId, orderId?, amount, method, note?,
//                                        registerId} -> {payment, movement, order}
//   POST /api/customers/payments/delete {id} -> {deleted, movements, order}
void add_payment_routes(api::Routes& routes);

// Moves what the customer owes by `delta_cents` (a correction by hand, kept in their opening
// balance) inside the caller's write and answers the stored customer; nullopt when there is no
// such customer.
std::optional<nlohmann::json> move_balance(db::WriteContext& write, const db::Store& store,
                                           const std::string& customer_id, int64_t delta_cents);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::customers
