/*
 * Removes a waiter, keeping the row while orders still name it. The route and the delete hook
 * share one lookup in the orders table: the route uses it to choose between deactivating and
 * deleting, the hook to refuse a delete. The hook is what protects the orders when a delete does
 * not come through the route.
 */
#include "server/access/route_rights.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/db/store.h"
#include "server/records/records.h"
#include "server/waiters/waiters.h"

namespace qz::waiters {

namespace {

using api::RouteContext;
using http::Response;
using nlohmann::json;

constexpr const char* kWaiters = "waiters";

// One matching row settles the question, whatever the order's status, so old and closed orders
// keep a waiter too.
bool orders_name(db::Connection& conn, const std::string& waiter_id) {
  auto st = conn.prepare("SELECT 1 FROM orders WHERE waiter_id = ? LIMIT 1");
  st.bind(1, waiter_id);
  return st.step();
}

// Runs before the delete. A record without a text id is let through, as there is nothing to look
// up.
void refuse_named_delete(db::HookContext& hc) {
  auto id = hc.record.find("id");
  if (id != hc.record.end() && id->is_string() && orders_name(hc.ctx.conn, id->get<std::string>()))
    records::refuse_referenced_delete({"orders"});
}

Response remove(RouteContext& rc) {
  if (!access::may(rc, "waiters.delete"))
    throw coded_error(403, "forbidden", "Removing a waiter needs the right waiters.delete.");
  api::require_object(rc.body);
  std::string id = api::body_text(rc.body, "id");
  if (id.empty()) throw coded_error(400, "invalid_request", "Cannot be blank.", "id");
  auto s = rc.store.schema();
  const schema::Collection& waiters = records::collection(rc.store, kWaiters);
  if (!records::find_record(rc.conn, waiters, id))
    throw coded_error(404, "waiter_not_found", "The waiter does not exist.", "id");

  // Orders hold the waiter's plain id, so deleting here would leave them naming nobody; clearing
  // `is_active` keeps the name readable. The result tells the page which of the two happened.
  if (orders_name(rc.conn, id)) {
    records::update_record(*rc.write, rc.store, *s, waiters, id, {{"is_active", false}},
                           records::server_requester());
    return Response::json(200, {{"result", "deactivated"}});
  }
  records::delete_record(*rc.write, rc.store, *s, waiters, id, records::server_requester());
  return Response::json(200, {{"result", "deleted"}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/waiters/remove", api::TxMode::Write, remove);
}

// Must be registered alongside the routes, or a plain delete of a named waiter would not be
// refused.
void add_hooks(db::Hooks& hooks) {
  hooks.on(kWaiters, db::HookEvent::BeforeDelete, refuse_named_delete);
}

}  // namespace qz::waiters
