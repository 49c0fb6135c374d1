/*
 * Works out what a customer owes from the opening balance, orders and payments, and keeps a copy
 * in the customer's current_balance. Hooks on orders, payments and customers recompute the whole
 * figure from the tables instead of adding differences, so a refresh also corrects an earlier
 * wrong value. The route computes the figure afresh and stores nothing. Sums are made in whole
 * cents and turned back into amounts only when stored or answered.
 */
#include "server/customers/balance.h"

#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::customers {

namespace {

using api::text_field;
using nlohmann::json;

// Order fields the figure reads; an update that changes none of them leaves it where it is.
constexpr const char* kOrderFigures[] = {
    "customer_id", "total", "tip", "amount_paid", "is_term_payment", "status", "payment_status"};
// order_id is listed because a payment tied to an order does not count in the payments sum, so
// tying or untying one moves the figure.
constexpr const char* kPaymentFigures[] = {"customer_id", "order_id", "amount", "status"};

// Without an earlier version to compare, the write counts as a change. A missing field and a null
// one compare as equal, since member() gives null for both.
bool moved(const db::HookContext& hc, const char* const* fields, std::size_t count) {
  if (!hc.current.is_object()) return true;
  for (std::size_t i = 0; i < count; ++i)
    if (member(hc.record, fields[i]) != member(hc.current, fields[i])) return true;
  return false;
}

// The customers a write of an order or a payment names, before and after.
template <std::size_t N>
void refresh_named(db::HookContext& hc, const char* const (&fields)[N]) {
  if (!moved(hc, fields, N)) return;
  std::string now = text_field(hc.record, "customer_id");
  std::string was = hc.current.is_object() ? text_field(hc.current, "customer_id") : "";
  // An order moved from customer A to B refreshes both; if the customer stays the same, one
  // refresh is enough.
  if (!now.empty()) refresh_balance(hc.ctx, *hc.store, now);
  if (!was.empty() && was != now) refresh_balance(hc.ctx, *hc.store, was);
}

// Answers the first column of the first row, or 0 when there is no row, so an unknown customer has
// an opening balance of 0.
int64_t single(db::Connection& conn, const char* sql, const std::vector<db::Value>& values) {
  auto st = conn.prepare(sql);
  st.bind_all(values);
  return st.step() ? st.integer(0) : 0;
}

http::Response balance_route(api::RouteContext& rc) {
  // Sign-in is checked before the body is looked at, and the customer must exist, since owed_cents
  // would answer an unknown id with a plain 0.
  if (!access::signed_in(rc)) throw coded_error(401, "unauthorized", "Sign in first.");
  api::require_object(rc.body);
  std::string id = api::body_text(rc.body, "customerId");
  if (id.empty()) throw coded_error(400, "invalid_request", "Cannot be blank.", "customerId");
  if (!records::find_record(rc.conn, records::collection(rc.store, "customers"), id))
    throw coded_error(404, "customer_not_found", "No such customer.", "customerId");
  int64_t owed = owed_cents(rc.conn, id, api::body_text(rc.body, "excludeOrderId"));
  return http::Response::json(200, {{"balance", money::from_cents(owed)}});
}

}  // namespace

int64_t owed_cents(db::Connection& conn, const std::string& customer_id,
                   const std::string& exclude_order_id) {
  // Each of the three queries rounds to integer cents row by row, before any summing, so fractions
  // of a cent do not build up over many rows.
  int64_t opening = single(
      conn,
      "SELECT CAST(ROUND(COALESCE(opening_balance, 0) * 100) AS INTEGER) FROM customers WHERE id "
      "= ?1",
      {customer_id});
  // A term order counts its whole rest: total 100, tip 5 and 30 paid give 7500. Any other order
  // counts only when overpaid: total 50 with 60 paid gives -1000, while the same order unpaid
  // gives 0. Cancelled and refunded orders are left out.
  int64_t sales = single(
      conn,
      "SELECT COALESCE(SUM(CASE WHEN term = 1 OR rest < 0 THEN rest ELSE 0 END), 0) FROM (SELECT "
      "CAST(ROUND((COALESCE(total, 0) + COALESCE(tip, 0) - COALESCE(amount_paid, 0)) * 100) AS "
      "INTEGER) AS rest, COALESCE(is_term_payment, 0) AS term FROM orders WHERE customer_id = ?1 "
      "AND id != ?2 AND COALESCE(status, '') NOT IN ('cancelled', 'refunded') AND "
      "COALESCE(payment_status, '') != 'refunded')",
      {customer_id, exclude_order_id});
  // Only payments without an order count here; what was paid on an order enters through its
  // amount_paid above. Including both kinds could subtract the same money twice.
  int64_t paid = single(
      conn,
      "SELECT COALESCE(SUM(CAST(ROUND(COALESCE(amount, 0) * 100) AS INTEGER)), 0) FROM payments "
      "WHERE customer_id = ?1 AND COALESCE(order_id, '') = '' AND COALESCE(status, '') NOT IN "
      "('cancelled', 'refunded', 'failed')",
      {customer_id});
  // Positive means the customer owes, negative means credit. For example, 2000 opening + 6500
  // sales - 4000 paid = 4500, or 45.00.
  return opening + sales - paid;
}

int64_t stored_cents(db::Connection& conn, const std::string& customer_id) {
  // Read in the same cents as owed_cents, so the two can be compared directly. A null balance or
  // an unknown customer reads as 0.
  return single(conn,
                "SELECT CAST(ROUND(COALESCE(current_balance, 0) * 100) AS INTEGER) FROM customers "
                "WHERE id = ?1",
                {customer_id});
}

void refresh_balance(db::WriteContext& write, const db::Store& store,
                     const std::string& customer_id) {
  auto s = store.schema();
  const schema::Collection* customers = s->find("customers");
  auto current =
      customers ? records::find_record(write.conn, *customers, customer_id) : std::nullopt;
  // A missing collection or customer ends the refresh quietly, so an order naming a customer who
  // is gone does not fail here.
  if (!current) return;
  int64_t owed = owed_cents(write.conn, customer_id);
  // Compared in cents, so a figure that is already right causes no write. An unreadable stored
  // value is taken as 0.
  if (money::to_cents(member(*current, "current_balance")).value_or(0) == owed) return;
  records::update_record(write, store, *s, *customers, customer_id,
                         {{"current_balance", money::from_cents(owed)}},
                         records::server_requester());
}

void add_balance_hooks(db::Hooks& hooks) {
  auto on_order = [](db::HookContext& hc) { refresh_named(hc, kOrderFigures); };
  auto on_payment = [](db::HookContext& hc) { refresh_named(hc, kPaymentFigures); };
  for (auto event :
       {db::HookEvent::AfterCreate, db::HookEvent::AfterUpdate, db::HookEvent::AfterDelete}) {
    hooks.on("orders", event, on_order);
    hooks.on("payments", event, on_payment);
  }
  // A typed opening balance counts at once; the figure's own write changes only the figure.
  auto on_customer = [](db::HookContext& hc) {
    // An update that leaves the opening balance the same in cents stops here. This also keeps the
    // write made by refresh_balance from starting another refresh through this hook.
    if (hc.current.is_object() &&
        money::to_cents(member(hc.record, "opening_balance")).value_or(0) ==
            money::to_cents(member(hc.current, "opening_balance")).value_or(0))
      return;
    refresh_balance(hc.ctx, *hc.store, text_field(hc.record, "id"));
  };
  hooks.on("customers", db::HookEvent::AfterCreate, on_customer);
  hooks.on("customers", db::HookEvent::AfterUpdate, on_customer);
}

void add_balance_routes(api::Routes& routes) {
  routes.add("POST", "/api/customers/balance", api::TxMode::Read, balance_route);
}

}  // namespace qz::customers
