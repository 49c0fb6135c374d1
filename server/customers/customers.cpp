/*
 * Guards writes to customer records and lets a permitted user correct what a customer owes. The
 * hooks turn away member writes that move the stored balance or the loyalty figures, and deletes
 * of a customer that other rows still name. A correction enters through the balance-delta route,
 * which checks the request, has move_balance shift the opening balance, and logs the figures from
 * both sides of that move. The customer must therefore be read once before the move and once after
 * it.
 */
#include "server/customers/customers.h"

#include <cmath>

#include "server/access/permissions.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/customers/balance.h"
#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::customers {

namespace {

using api::RouteContext;
using http::Response;
using nlohmann::json;

constexpr const char* kCustomers = "customers";
constexpr const char* kLoyaltyFields[] = {"loyalty_points", "loyalty_lifetime_earned",
                                          "loyalty_lifetime_redeemed", "loyalty_lifetime_expired",
                                          "loyalty_tier"};
constexpr const char* kBalanceLogs = "customer_balance_logs";
constexpr const char* kEditRight = "customers.edit";

// One place that can name a customer: `field` of `collection` holds the customer's id. A new entry
// in kHolders is enough to make refuse_named_delete look there too.
struct Holder {
  const char* collection;
  const char* field;
};
constexpr Holder kHolders[] = {{"orders", "customer_id"},
                               {"payments", "customer_id"},
                               {"loyalty_transactions", "customer_id"}};

// Null, empty text and 0 count as not set, so a create may send a protected field at its empty
// value. Other values, such as false or an empty array, are not blank.
bool blank(const json& v) {
  return v.is_null() || (v.is_string() && v.get<std::string>().empty()) ||
         (v.is_number() && v.get<double>() == 0);
}

// Members write neither the stored balance nor the loyalty figures; a value left as it was
// passes, since the pages send back whole records they read.
void refuse_server_fields(db::HookContext& hc) {
  if (hc.superuser()) return;
  // A create has no earlier record to compare with, so there the protected fields must be blank
  // rather than unchanged.
  bool creating = hc.current.is_null();
  auto changed = [&](const char* field) {
    const json& now = member(hc.record, field);
    return creating ? !blank(now) : now != member(hc.current, field);
  };
  // Compares in whole cents and reads what to_cents cannot convert as 0, so an update that only
  // writes the same sum differently passes.
  auto balance_cents = [](const json& v) { return money::to_cents(v).value_or(0); };
  if (creating ? !blank(member(hc.record, "current_balance"))
               : balance_cents(member(hc.record, "current_balance")) !=
                     balance_cents(member(hc.current, "current_balance")))
    throw coded_error(400, "balance_read_only",
                      "A customer's stored balance changes only by a balance delta.",
                      "current_balance");
  for (const char* field : kLoyaltyFields)
    if (changed(field))
      throw coded_error(400, "loyalty_read_only", "Loyalty figures change only on the server.",
                        field);
  // The opening balance is what the customer owed before the first order: an account figure.
  bool opening_moved = creating ? balance_cents(member(hc.record, "opening_balance")) != 0
                                : balance_cents(member(hc.record, "opening_balance")) !=
                                      balance_cents(member(hc.current, "opening_balance"));
  // The right is asked for only when the opening balance moves, so a member without it can still
  // save a customer's other fields.
  if (opening_moved && !access::holds(hc.ctx.conn, hc.auth, kEditRight))
    throw coded_error(403, "forbidden", "Setting an opening balance needs customers.edit.",
                      "opening_balance");
}

// Asks whether a row in the holder's collection names this id. A relation with several values is
// stored as a JSON array and needs json_each, while a single one compares directly. A collection
// or field absent from the schema counts as naming nobody.
bool names(db::Connection& conn, const schema::Schema& s, const Holder& h, const std::string& id) {
  const schema::Collection* c = s.find(h.collection);
  const schema::Field* f = c ? c->field(h.field) : nullptr;
  if (!f) return false;
  std::string table = db::quote_identifier(c->name), column = db::quote_identifier(f->name);
  auto st = conn.prepare(
      f->multiple() ? "SELECT 1 FROM " + table + " WHERE EXISTS (SELECT 1 FROM json_each(" +
                          column + ") WHERE value = ?) LIMIT 1"
                    : "SELECT 1 FROM " + table + " WHERE " + column + " = ? LIMIT 1");
  st.bind(1, id);
  return st.step();
}

// Orders and payments may name a customer by an optional relation, which a delete would
// quietly empty and so lose whose account they were on.
void refuse_named_delete(db::HookContext& hc) {
  auto s = hc.store->schema();
  std::string id = member(hc.record, "id").get<std::string>();
  std::vector<std::string> holders;
  // Collects each holder that matches instead of stopping at the first, so the refusal can list
  // them together.
  for (const auto& h : kHolders)
    if (names(hc.ctx.conn, *s, h, id)) holders.push_back(h.collection);
  if (!holders.empty()) records::refuse_referenced_delete(holders);
}

// Who moved an account by hand, by how much and why; written by the server only.
void log_balance_move(RouteContext& rc, const json& before, const json& after, int64_t delta,
                      const std::string& reason) {
  auto s = rc.store.schema();
  const schema::Collection* logs = s->find(kBalanceLogs);
  // Without a log collection the move still goes through, only unlogged.
  if (!logs) return;
  records::create_record(
      *rc.write, rc.store, *s, *logs,
      {{"customer_id", member(after, "id")},
       {"delta", money::from_cents(delta)},
       {"balance_before",
        money::from_cents(money::to_cents(member(before, "current_balance")).value_or(0))},
       {"balance_after",
        money::from_cents(money::to_cents(member(after, "current_balance")).value_or(0))},
       {"reason", reason},
       {"actor_id", member(rc.auth, "id")},
       {"actor_name", rc.auth.value("name", json(""))}},
      records::server_requester());
}

Response balance_delta(RouteContext& rc) {
  if (!access::holds(rc.conn, rc.auth, kEditRight))
    throw coded_error(403, "forbidden", "Moving a customer's balance needs customers.edit.");
  api::require_object(rc.body);
  const json& reason = member(rc.body, "reason");
  std::string why = reason.is_string() ? reason.get<std::string>() : "";
  if (why.find_first_not_of(" \t\r\n") == std::string::npos)
    throw coded_error(400, "reason_required", "Give a reason for the change.", "reason");
  if (why.size() > 500) why.resize(500);
  const json& id = member(rc.body, "customerId");
  if (!id.is_string() || id.get<std::string>().empty())
    throw coded_error(400, "invalid_request", "Cannot be blank.", "customerId");
  const json& delta = member(rc.body, "delta");
  // The delta may be negative. The bound keeps it within 10^11 cents, far inside int64_t, and the
  // later dereference of to_cents counts on a finite number here.
  if (!delta.is_number() || !std::isfinite(delta.get<double>()) ||
      std::fabs(delta.get<double>()) > 1e9)
    throw coded_error(400, "invalid_request", "Must be a number of at most 10^9.", "delta");

  const schema::Collection* customers = rc.store.schema()->find(kCustomers);
  // Read ahead of the move, because the log needs the balance as it stood.
  auto before =
      customers ? records::find_record(rc.conn, *customers, id.get<std::string>()) : std::nullopt;
  int64_t cents = *money::to_cents(delta);
  auto written =
      before ? move_balance(*rc.write, rc.store, id.get<std::string>(), cents) : std::nullopt;
  if (!written) throw coded_error(400, "customer_not_found", "No such customer.", "customerId");
  log_balance_move(rc, *before, *written, cents, why);
  return Response::json(
      200, records::public_record(*rc.store.schema()->find(kCustomers), *written, rc.requester()));
}

}  // namespace

// Shifts the opening balance, not current_balance, which the balance hook works out again. With an
// opening balance of 100.00 and a delta of -2500 cents, 10000 - 2500 stores 75.00.
std::optional<json> move_balance(db::WriteContext& write, const db::Store& store,
                                 const std::string& customer_id, int64_t delta_cents) {
  auto s = store.schema();
  const schema::Collection* customers = s->find(kCustomers);
  auto current =
      customers ? records::find_record(write.conn, *customers, customer_id) : std::nullopt;
  if (!current) return std::nullopt;
  // The hand-made part of the account is its opening balance; the hook of balance.h then sets
  // the figure again from it and the rows behind the rest.
  int64_t opening = money::to_cents(member(*current, "opening_balance")).value_or(0) + delta_cents;
  records::update_record(write, store, *s, *customers, customer_id,
                         {{"opening_balance", money::from_cents(opening)}},
                         records::server_requester());
  // Reads the row again so the answer carries the balance the hook has set after this update.
  return records::find_record(write.conn, *customers, customer_id);
}

void add_hooks(db::Hooks& hooks) {
  // One handler serves both events; it tells a create by its null current record.
  hooks.on(kCustomers, db::HookEvent::BeforeCreate, refuse_server_fields);
  hooks.on(kCustomers, db::HookEvent::BeforeUpdate, refuse_server_fields);
  hooks.on(kCustomers, db::HookEvent::BeforeDelete, refuse_named_delete);
  add_balance_hooks(hooks);
}

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/customers/balance-delta", api::TxMode::Write, balance_delta);
  add_balance_routes(routes);
}

}  // namespace qz::customers
