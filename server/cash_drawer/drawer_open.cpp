/*
 * Carries a manual drawer opening through two calls joined by the id of a log row. The first
 * checks the caller's right and, unless it is a test, the PIN, then writes a `pending` row and
 * answers with its id. The second lets the same member close that row once, as opened or as a
 * hardware failure. Its route runs in a write transaction, while the first has none and makes each
 * log row a write of its own, so a refused attempt leaves its row too.
 */
#include "server/cash_drawer/drawer_open.h"

#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/api/fields.h"
#include "server/core/clock.h"
#include "server/records/records.h"

namespace qz::cash_drawer {

namespace {

using api::RouteContext;
using api::text_field;
using api::TxMode;
using http::Response;
using nlohmann::json;

// Cuts at `max` bytes, not characters; shorter text comes back whole, and a body that is no object
// gives "".
std::string clipped(const json& body, const char* key, std::size_t max) {
  return body.is_object() ? text_field(body, key).substr(0, max) : std::string();
}

// A settings test pulse is logged like a till opening, under its own source.
bool is_test(const json& body) { return body.is_object() && text_field(body, "source") == "test"; }

std::string add_log(db::WriteContext& ctx, const db::Store& store, const json& auth,
                    const json& body, const std::string& result, const std::string& message) {
  auto s = store.schema();
  // The user comes from the signed-in member, not from the body, because `finalize` later compares
  // this field with its caller. Any source but "test" is logged as `manual_pin`.
  json row = {{"user", text_field(auth, "id")},
              {"user_name", text_field(auth, "name")},
              {"cash_register", clipped(body, "cashRegister", 255)},
              {"reason", clipped(body, "reason", 1000)},
              {"result", result},
              {"error_message", message},
              {"source", is_test(body) ? "test" : "manual_pin"},
              {"timestamp", now_datetime()}};
  return records::create_record(ctx, store, *s, *s->find("drawer_open_logs"), row,
                                records::server_requester())
      .record.value("id", "");
}

// The first two refusals leave no log row; from the permission check on, each one goes through
// `refuse` and is logged.
Response open_request(RouteContext& rc) {
  if (!access::is_member(rc.auth))
    return Response::json(403, {{"error", "forbidden"}, {"message", "Sign in as a member."}});
  if (!rc.body.is_object())
    return Response::json(400,
                          {{"error", "invalid_request"}, {"message", "The body is not JSON."}});
  // Logs the attempt, then answers. `result` holds the kind of refusal and `error_message` the
  // exact code: with a locked PIN the row reads `denied_pin` and `pin_locked`.
  auto refuse = [&](int status, json answer, const char* result) {
    std::string code = answer.value("error", "");
    api::write_now(rc.store, [&](db::WriteContext& ctx) {
      add_log(ctx, rc.store, rc.auth, rc.body, result, code);
    });
    return Response::json(status, answer);
  };
  if (!access::holds(rc.conn, rc.auth, "cash.drawer.open"))
    return refuse(403, {{"error", "denied_permission"}}, "denied_permission");
  // A test skips the PIN but needs both rights, since `cash.drawer.open` was already checked
  // above.
  if (is_test(rc.body)) {
    // Whoever may set up the printing tests the drawer without a PIN.
    if (!access::holds(rc.conn, rc.auth, "printing.config.edit"))
      return refuse(403, {{"error", "denied_permission"}}, "denied_permission");
  } else {
    access::PinCheck check =
        access::check_pin(rc.conn, text_field(rc.auth, "id"), clipped(rc.body, "pin", 64));
    if (check.outcome != access::PinOutcome::Ok) {
      auto [status, answer] = access::pin_refusal(check);
      return refuse(status, answer, "denied_pin");
    }
  }
  // Filled inside the write below, so it is read only once `write_now` has returned.
  std::string id;
  api::write_now(rc.store, [&](db::WriteContext& ctx) {
    id = add_log(ctx, rc.store, rc.auth, rc.body, "pending", "");
  });
  return Response::json(200, {{"logId", id}});
}

Response finalize(RouteContext& rc) {
  if (!access::is_member(rc.auth))
    return Response::json(403, {{"error", "forbidden"}, {"message", "Sign in as a member."}});
  // `success` may be missing, but a value of another type is refused here, as `value("success",
  // false)` below would throw on it.
  if (!rc.body.is_object() || !rc.body.contains("logId") || !rc.body["logId"].is_string() ||
      (rc.body.contains("success") && !rc.body["success"].is_boolean()))
    return Response::json(400,
                          {{"error", "invalid_request"},
                           {"message", "logId (text) and success (true or false) are needed."}});
  auto s = rc.store.schema();
  const schema::Collection* logs = s->find("drawer_open_logs");
  auto row = records::find_record(rc.conn, *logs, rc.body["logId"].get<std::string>());
  // An unknown id, a row already closed and another member's row all get the same answer. A
  // repeated call finds `success` or `hardware_error` instead of `pending` and ends here, so the
  // first outcome stands.
  if (!row || text_field(*row, "result") != "pending" ||
      text_field(*row, "user") != text_field(rc.auth, "id"))
    return Response::json(409, {{"error", "not_pending"}});
  // A missing `success` counts as a hardware failure.
  bool ok = rc.body.value("success", false);
  json changes = {{"result", ok ? "success" : "hardware_error"},
                  {"error_message", ok ? "" : clipped(rc.body, "error", 1000)}};
  records::update_record(*rc.write, rc.store, *s, *logs, row->value("id", ""), changes,
                         records::server_requester());
  return Response::json(200, {{"ok", true}});
}

}  // namespace

void add_open_routes(api::Routes& routes) {
  routes.add("POST", "/api/cash-drawer/open-request", TxMode::None, open_request);
  // `finalize` writes through `rc.write`, so it needs the route's write transaction.
  routes.add("POST", "/api/cash-drawer/finalize", TxMode::Write, finalize);
}

}  // namespace qz::cash_drawer
