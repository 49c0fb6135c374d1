/*
 * Answers the requests that hand out order numbers, derive an order's payment figures again from
 * its payments, and delete open orders that hold nothing. Each handler checks the member first,
 * then the body, and only then writes through the route's transaction. Both deletions pick their
 * orders with the same SQL condition and share the cleanup of tables and pagers. The payment
 * recalculation is also open to other server code that has a write context, and the route is a
 * thin wrapper over it.
 */
#include <algorithm>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/orders/numbers.h"
#include "server/orders/orders.h"
#include "server/pos/sale_writes.h"
#include "server/records/records.h"

namespace qz::orders {

using access::may;
using access::signed_in;
using api::body_text;
using api::cents;
using api::number_field;
using api::refusal;

namespace {

using api::RouteContext;
using api::text_field;
using api::TxMode;
using http::Response;
using nlohmann::json;

Response answer(int status, json body) { return Response::json(status, body); }

// A text member of the body: nullopt when the body is malformed or the member is not text.
std::optional<std::string> body_text(const json& body, const char* key, bool required) {
  // nullopt means a bad request, while an optional member left out or null gives an empty string.
  // A required member may still be empty text, so callers that need content test for that
  // themselves.
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    if (required) return std::nullopt;
    return std::string();
  }
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Response allocate(RouteContext& rc) {
  if (!signed_in(rc)) return refusal(403, "forbidden", "Sign in first.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  auto source_text = body_text(rc.body, "source", true);
  // A missing source and an unknown one end in the same 400.
  auto source = source_text ? parse_source(*source_text) : std::nullopt;
  if (!source) return refusal(400, "invalid_source", "source must be POS, KIOSK or ONLINE.");
  auto stamp = body_text(rc.body, "stamp", true);
  if (!stamp || !valid_stamp(*stamp))
    return refusal(400, "invalid_stamp", "stamp must be the date as YYMMDD.");
  // Reached only once source and stamp have passed, so a refused request never gets to the
  // allocator.
  return answer(200, {{"orderNumber", allocate_number(*rc.write, rc.store, *source, *stamp)}});
}

// Takes only the order id from the body. The figures come from the stored payments, so repeating
// the call gives the same result.
Response recalc_payments(RouteContext& rc) {
  if (!signed_in(rc)) return refusal(403, "forbidden", "Sign in first.");
  auto order_id = body_text(rc.body, "orderId", true);
  if (!order_id || order_id->empty()) return refusal(400, "invalid_request", "orderId is missing.");
  auto figures = recalc_order_payments(*rc.write, rc.store, *order_id);
  if (!figures) return refusal(404, "order_not_found", "The order does not exist.");
  return answer(200, *figures);
}

// Open (held, or emptied after the kitchen had it), nothing paid, no line and no payment:
// nothing is lost with it. Kept in step with `deletableEmpty` of the till's held orders.
constexpr const char* kEmptyHeld =
    "COALESCE(status, '') NOT IN ('completed', 'cancelled', 'refunded') AND "
    "COALESCE(payment_status, "
    "'') IN ('', 'unpaid') AND COALESCE(amount_paid, 0) = 0 AND COALESCE(items, '') IN ('', '[]', "
    "'null') AND NOT EXISTS (SELECT 1 FROM payments p WHERE p.order_id = o.id)";

// What the cleanup needs from an order, copied before the row is deleted.
struct EmptyOrder {
  std::string id, table_id, order_number, pager_number;
  bool pager_held = false;
};

// The where text is joined into the SQL, so it must be a fixed fragment from the code with exactly
// one placeholder, to which id is bound.
std::vector<EmptyOrder> empty_held(RouteContext& rc, const std::string& where,
                                   const std::string& id) {
  auto st = rc.conn.prepare(
      "SELECT id, table_id, order_number, pager_number, pager_status FROM orders o WHERE " +
      std::string(kEmptyHeld) + " AND " + where);
  // An empty id with "id != ?" excludes no real order, which is how the bulk delete works without
  // an excludeId.
  st.bind(1, id);
  std::vector<EmptyOrder> out;
  while (st.step())
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4) == "assigned"});
  return out;
}

// Deletes the orders, frees their tables unless another open order sits there, and logs the
// release of a pager they held, all in the caller's transaction.
void delete_and_free(RouteContext& rc, const std::vector<EmptyOrder>& gone) {
  auto s = rc.store.schema();
  const auto& orders = *s->find("orders");
  std::vector<std::string> tables;
  for (const auto& o : gone) {
    records::delete_record(*rc.write, rc.store, *s, orders, o.id, records::server_requester());
    if (!o.table_id.empty()) tables.push_back(o.table_id);
    // The user is filled in here because the write runs as the server, and the hook that stamps
    // log rows with the signed-in user skips such writes.
    if (o.pager_held && !o.pager_number.empty() && s->find("pager_events"))
      records::create_record(*rc.write, rc.store, *s, *s->find("pager_events"),
                             {{"action", "auto_released"},
                              {"pager_number", o.pager_number},
                              {"order_id", o.id},
                              {"order_number", o.order_number},
                              {"user", text_field(rc.auth, "id")},
                              {"user_name", text_field(rc.auth, "name")}},
                             records::server_requester());
  }
  // std::unique drops only neighbouring duplicates, so the ids are sorted first. Two deleted
  // orders on one table then settle it once.
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  // Runs after the last delete, so an order about to go is not taken for one still sitting at the
  // table.
  for (const auto& table : tables) pos::settle_table(rc, {{"id", ""}, {"table_id", table}});
}

Response delete_empty_held(RouteContext& rc) {
  if (!signed_in(rc)) return refusal(403, "forbidden", "Sign in first.");
  if (!may(rc, "orders.delete_empty_held"))
    return refusal(403, "forbidden", "Deleting empty held orders needs orders.delete_empty_held.");
  auto keep = body_text(rc.body, "excludeId", false);
  if (!keep) return refusal(400, "invalid_request", "excludeId must be text.");
  auto gone = empty_held(rc, "id != ?", *keep);
  delete_and_free(rc, gone);
  return answer(200, {{"deleted", gone.size()}});
}

// One empty open order, for any till user who may hold orders: an order without lines, open and
// unpaid loses nothing with it. Anything else answers `not_empty` and stays.
Response delete_empty(RouteContext& rc) {
  if (!may(rc, "sales.hold_order") && !may(rc, "orders.delete"))
    return refusal(403, "forbidden", "Deleting a held order needs sales.hold_order.");
  auto id = body_text(rc.body, "orderId", true);
  if (!id || id->empty()) return refusal(400, "invalid_request", "orderId is missing.");
  // The condition is checked again on the stored row, so an order that has gained a line or a
  // payment since the till read it is not selected.
  auto gone = empty_held(rc, "id = ?", *id);
  // No row can mean an unknown order or one that is not empty; the second lookup tells 404 from
  // 409.
  if (gone.empty()) {
    auto s = rc.store.schema();
    if (!records::find_record(rc.conn, *s->find("orders"), *id))
      return refusal(404, "order_not_found", "The order does not exist.");
    return refusal(409, "not_empty", "Only an open, unpaid order without lines can be deleted.");
  }
  delete_and_free(rc, gone);
  return answer(200, {{"deleted", 1}});
}

}  // namespace

// Returns nullopt when the order does not exist. With total 20, tip 2 and payments of 10 and 5, it
// stores paid 15, balance 7 and status partial.
std::optional<json> recalc_order_payments(db::WriteContext& write, const db::Store& store,
                                          const std::string& order_id) {
  auto s = store.schema();
  const schema::Collection* orders = s->find("orders");
  auto order = orders ? records::find_record(write.conn, *orders, order_id) : std::nullopt;
  if (!order) return std::nullopt;
  // Summed in cents: ten payments of 0.10 make 1.00, not 0.9999.
  auto st = write.conn.prepare(
      "SELECT COALESCE(SUM(CAST(ROUND(amount * 100) AS INTEGER)), 0) FROM payments WHERE "
      "order_id = ?");
  st.bind(1, order_id);
  // An aggregate query gives one row even without payments, and COALESCE makes its sum 0, so the
  // result of step needs no test.
  st.step();
  double paid = static_cast<double>(st.integer(0)) / 100;
  // The tip is owed with the order: the total is stored before it.
  double total = number_field(*order, "total") + number_field(*order, "tip");
  // An overpayment counts as paid and leaves a negative balance: 25 against 22 gives -3. An order
  // owing 0 is paid without any payment.
  std::string status = paid >= total ? "paid" : paid > 0 ? "partial" : "unpaid";
  // A refund is final; its payments do not make it paid again.
  if (text_field(*order, "payment_status") == "refunded") status = "refunded";
  // For a refunded order only the status is held; amount_paid and balance are still derived again.
  json changes = {
      {"amount_paid", paid}, {"balance", cents(total - paid)}, {"payment_status", status}};
  // Written as the server, because the order hooks refuse a member's own change to these figures.
  records::update_record(write, store, *s, *orders, order_id, changes, records::server_requester());
  return json{{"amountPaid", paid}, {"balance", cents(total - paid)}, {"paymentStatus", status}};
}

// TxMode::Write is required, since the handlers dereference rc.write.
void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/orders/allocate-number", TxMode::Write, allocate);
  routes.add("POST", "/api/orders/recalc-payments", TxMode::Write, recalc_payments);
  routes.add("POST", "/api/orders/delete-empty-held", TxMode::Write, delete_empty_held);
  routes.add("POST", "/api/orders/delete-empty", TxMode::Write, delete_empty);
}

}  // namespace qz::orders
