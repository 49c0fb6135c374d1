// Orders, payments, receipt prints, pager events and kiosk orders:
//   POST /api/orders/allocate-number   {source, stamp} -> {orderNumber}
//   POST /api/orders/recalc-payments   {orderId} -> {amountPaid, balance, paymentStatus}
//   POST /api/orders/delete-empty-held {excludeId} -> {deleted}
//   POST /api/orders/delete-empty      {orderId} -> {deleted}
// (both free the deleted orders' tables and log the release of a pager they held)
// and the hooks that keep the server's fields: numbers and "auto" queue numbers given inside the
// write, cost of goods and profit, the creator and the edit marks, the cancel right, a
// payment's balance, the signed-in user on log rows.
#pragma once

#include <optional>

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::orders {

void add_routes(api::Routes& routes);
void add_hooks(db::Hooks& hooks);

// Releases an assigned pager (and logs `auto_released`) in the write that makes its order
// completed, cancelled, refunded or served. Registered after every hook that may change an
// order's status, so it sees the status the write stores.
void add_pager_hooks(db::Hooks& hooks);

// An order's cash and its customer (they need the cash ledger and the customers):
//   POST /api/cash/order-movements/remove       {orderId} -> {removed}
//   POST /api/cash/order-movements/follow-total {orderId, total} -> {updated, movementId, amount}
//   POST /api/customers/adopt-guest-orders      {customer_id, phone, order_id} -> {adopted}
// and the delete hook that takes an order's movements with it.
void add_cash_routes(api::Routes& routes);
void add_cash_hooks(db::Hooks& hooks);

// Sums the order's payments into its `amount_paid`, `balance` and `payment_status` (a refunded
// order stays refunded) and answers {amountPaid, balance, paymentStatus}; nullopt when the order
// does not exist.
std::optional<nlohmann::json> recalc_order_payments(db::WriteContext& write, const db::Store& store,
                                                    const std::string& order_id);

// Both numbers' digits, the last nine compared when both have at least nine, else all of them.
bool phones_match(const std::string& a, const std::string& b);

// Whether a sale was put on its customer's account while it still owes. It is never checked
// out or paid as held again. A completed sale that still owes (handed over before it was paid)
// is no such sale: it stays held, and the till takes its payment.
bool settled_on_account(const nlohmann::json& order);

// Refuses another payment at the till of a sale put on account: 409 `already_settled`, its rest
// collected through the customer's payments.
void refuse_settled_sale(const nlohmann::json& order);

// Whether the order's unpaid rest sits on its customer's account: a term sale naming a customer.
// Only such an order's rest, and its payments, move what the customer owes.
bool on_account(const nlohmann::json& order);

// What the held-order recovery selects: not paid, not cancelled or refunded, not on account.
bool is_held(const nlohmann::json& order);

// The next queue number ("001", ...) of the server's local day.
std::string next_queue_number(db::Connection& conn);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::orders
