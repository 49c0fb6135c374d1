/*
 * Seats an order at a table and frees tables that no order holds any longer. Both handlers pass
 * the same rights check, read the stored table, decide from its status and then write status and
 * order together as the server. Seating depends on the table row alone, while releasing also asks
 * the orders table. The read, the decision and the write must stay in one write transaction, or
 * another terminal could change the table in between.
 */
#include <string>
#include <vector>

#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/records/records.h"
#include "server/tables/tables.h"

namespace qz::tables {

namespace {

using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// Orders in these states are being served, whatever their payment.
constexpr const char* kServedStatuses = "('pending', 'sent_to_kitchen', 'in_preparation', 'ready')";

// Either right is enough. Rights come before the body, so a member without them gets 403 whatever
// was sent, and the handlers can read fields afterwards knowing the body is an object.
void check_rights(RouteContext& rc) {
  if (!access::may(rc, "sales.select_table") && !access::may(rc, "tables.manage"))
    throw coded_error(403, "forbidden", "Seating needs the right sales.select_table.");
  api::require_object(rc.body);
}

// A table with no status yet was never seated.
std::string stored_status(const json& table) {
  std::string status = text_field(table, "status");
  return status.empty() ? "available" : status;
}

Response occupy(RouteContext& rc) {
  check_rights(rc);
  std::string table_id = body_text(rc.body, "tableId");
  if (table_id.empty()) throw coded_error(400, "invalid_request", "Cannot be blank.", "tableId");
  std::string order_id = body_text(rc.body, "orderId");
  const auto& tables = records::collection(rc.store, "tables");
  auto table = records::find_record(rc.conn, tables, table_id);
  if (!table) throw coded_error(404, "table_not_found", "The table does not exist.", "tableId");

  // With the table occupied by order "o1", a claim for "o1" goes through again, while "o2" or a
  // blank order gets 409. The test for a blank order matters: a table seated without an order
  // would otherwise match each further claim that names none.
  std::string status = stored_status(*table);
  // The same order claiming its own table again (an answer lost on the way) is no conflict.
  bool repeat =
      status == "occupied" && !order_id.empty() && text_field(*table, "order_id") == order_id;
  // Any stored status other than "available" blocks the claim, not just "occupied".
  if (status != "available" && !repeat) {
    ApiError taken = coded_error(409, "table_taken", "Another terminal has seated this table.");
    // The stored status travels with the refusal, so the page can correct what it shows without
    // another request.
    taken.data["tableStatus"] = status;
    throw taken;
  }
  // A repeated claim writes the same values once more and gets the same answer as the first.
  records::update_record(*rc.write, rc.store, *rc.store.schema(), tables, table_id,
                         {{"status", "occupied"}, {"order_id", order_id}},
                         records::server_requester());
  return Response::json(200, {{"id", table_id}, {"status", "occupied"}, {"orderId", order_id}});
}

// Whether the server holds an order that still keeps the table: one being served, or an open
// one with lines or a customer.
bool table_in_use(db::Connection& conn, const std::string& table_id) {
  // An order being served holds the table even when paid. Otherwise it must be unpaid, not closed,
  // not on term payment, and have lines or a customer: an unpaid order with items '[]' and no
  // customer holds nothing. COALESCE turns NULL into a comparable value, as NOT IN on NULL would
  // not be true. `json_valid` guards `json_array_length`, which raises an error on malformed text.
  auto st = conn.prepare(
      std::string("SELECT 1 FROM orders WHERE table_id = ? AND (status IN ") + kServedStatuses +
      " OR (COALESCE(payment_status, '') NOT IN ('paid', 'refunded') AND COALESCE(status, '') "
      "NOT IN ('cancelled', 'refunded', 'completed') AND COALESCE(is_term_payment, 0) != 1 AND "
      "((json_valid(items) AND json_array_length(items) > 0) OR COALESCE(customer_id, '') != "
      "''))) LIMIT 1");
  st.bind(1, table_id);
  return st.step();
}

// Works through the list one table at a time and answers with the ids it freed, so a caller learns
// which were left alone by their absence.
Response release_idle(RouteContext& rc) {
  check_rights(rc);
  auto it = rc.body.find("tableIds");
  if (it == rc.body.end() || !it->is_array())
    throw coded_error(400, "invalid_request", "Must be a list.", "tableIds");
  const auto& tables = records::collection(rc.store, "tables");
  json released = json::array();
  for (const json& id : *it) {
    // A bad entry is skipped rather than refused, so it does not stop the other tables from being
    // freed.
    if (!id.is_string() || id.get<std::string>().empty()) continue;
    std::string table_id = id.get<std::string>();
    auto table = records::find_record(rc.conn, tables, table_id);
    // An unknown table, one not occupied and one still in use are all passed over. The orders
    // query comes last, so it runs only for occupied tables.
    if (!table || stored_status(*table) != "occupied" || table_in_use(rc.conn, table_id)) continue;
    // The order is cleared along with the status, so the freed table no longer points at the order
    // that sat there.
    records::update_record(*rc.write, rc.store, *rc.store.schema(), tables, table_id,
                           {{"status", "available"}, {"order_id", ""}},
                           records::server_requester());
    released.push_back(table_id);
  }
  return Response::json(200, {{"released", std::move(released)}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/tables/occupy", api::TxMode::Write, occupy);
  routes.add("POST", "/api/tables/release-idle", api::TxMode::Write, release_idle);
}

}  // namespace qz::tables
