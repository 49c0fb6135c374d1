// The held-order recovery's server side: the figures of what it will touch, and the start and end
// of a run. Start checks the PIN once and hands out a run token bound to the caller; the run's
// payment edits carry it in place of the PIN, until finish closes the run.
#include "server/access/members.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/core/ids.h"
#include "server/core/money.h"
#include "server/exercise/admin_common.h"
#include "server/orders/desk_routes.h"
#include "server/orders/order_audit.h"
#include "server/records/records.h"

namespace qz::orders {

using access::may;
using api::body_text;
using api::refusal;

namespace {

using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// What the run's page query selects (kept in step with is_held).
constexpr const char* kHeld =
    "payment_status != 'paid' AND status NOT IN ('cancelled', 'refunded', 'completed') AND "
    "is_term_payment != 1";

// Puts a 'T' in place of the blank between date and time: "2026-03-05 10:00:00" becomes
// "2026-03-05T10:00:00". A bare date or an empty text has no eleventh character and comes back
// unchanged.
std::string iso(std::string stamp) {
  if (stamp.size() > 10 && stamp[10] == ' ') stamp[10] = 'T';
  return stamp;
}

Response summary(RouteContext& rc) {
  if (!may(rc, "orders.recover_held"))
    return refusal(403, "forbidden", "The recovery needs the right orders.recover_held.");
  // Each amount is rounded to whole cents before it is summed, so the sums are exact integers. The
  // inner MAX with two arguments keeps an overpaid order from lowering what others owe: total 10,
  // tip 2 and paid 5 add 700 cents, while paid 15 adds 0. COALESCE turns the NULL sum of an empty
  // selection into 0.
  auto st = rc.conn.prepare(
      std::string("SELECT COUNT(*), COALESCE(SUM(CAST(ROUND(total * 100) AS INTEGER)), 0), "
                  "COALESCE(SUM(MAX(0, CAST(ROUND((total + tip - amount_paid) * 100) AS "
                  "INTEGER))), 0), COUNT(DISTINCT NULLIF(customer_id, '')), "
                  "MIN(COALESCE(NULLIF(timestamp, ''), created)), "
                  "MAX(COALESCE(NULLIF(timestamp, ''), created)) FROM orders WHERE ") +
      kHeld);
  // An aggregate without GROUP BY gives exactly one row even when no order matches, so the result
  // of step needs no test.
  st.step();
  json out = {{"held", st.integer(0)},
              {"totalSales", money::from_cents(st.integer(1))},
              {"outstanding", money::from_cents(st.integer(2))},
              {"affectedCustomers", st.integer(3)},
              {"oldest", iso(st.text(4))},
              {"newest", iso(st.text(5))}};
  // Term orders are outside kHeld, so they are counted on their own to show what the run leaves
  // alone. Unlike kHeld, this count takes in completed orders too.
  auto term = rc.conn.prepare(
      "SELECT COUNT(*) FROM orders WHERE payment_status != 'paid' AND status NOT IN "
      "('cancelled', 'refunded') AND is_term_payment = 1");
  term.step();
  out["termExcluded"] = term.integer(0);
  // The "exercise" key is present only while an exercise is active, so a reader of the reply has
  // to test for it.
  if (auto active = exercise::active_exercise(rc.conn, *rc.store.schema()))
    out["exercise"] = {{"id", text_field(*active, "id")},
                       {"name", exercise::exercise_name(*active)}};
  return Response::json(200, out);
}

// Answers the action only when it is one of the two known ones. A missing and an unknown action
// both come back empty, so the caller needs a single test.
std::string action_of(const json& body) {
  std::string action = body_text(body, "action");
  return action == "complete" || action == "cancel" ? action : "";
}

// What start and finish both record of the run.
json run_details(const json& body) {
  // The note is cut to its first 200 bytes. The PIN and the run token are not copied, which keeps
  // them out of the audit entries built from these details.
  return {{"action", body_text(body, "action")},
          {"registerId", body_text(body, "registerId")},
          {"registerName", body_text(body, "registerName")},
          {"exerciseId", body_text(body, "exerciseId")},
          {"exerciseName", body_text(body, "exerciseName")},
          {"note", body_text(body, "note").substr(0, 200)}};
}

Response start(RouteContext& rc) {
  // The right, the body's shape, the action and the register are all checked before the PIN, so a
  // request that could not start a run is refused without reaching the PIN check.
  if (!may(rc, "orders.recover_held"))
    return refusal(403, "forbidden", "The recovery needs the right orders.recover_held.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string action = action_of(rc.body);
  if (action.empty()) return refusal(400, "invalid_action", "action is complete or cancel.");
  std::string register_id = body_text(rc.body, "registerId");
  // Only "complete" needs a register, and the id must name an existing record. An empty id and an
  // unknown one get the same refusal, and "cancel" skips the lookup.
  if (action == "complete" &&
      (register_id.empty() ||
       !records::find_record(rc.conn, collection(rc.store, "cash_registers"), register_id)))
    return refusal(400, "register_required", "Completing held orders needs a cash register.");
  if (auto refused = refuse_pin(rc, body_text(rc.body, "pin"), "no_pin")) return *refused;

  std::string user_id = text_field(rc.auth, "id");
  // The plain token goes out only in this reply. The run record keeps its SHA-256, so the token
  // cannot be read back from the database; finish hashes the token it receives and compares the
  // hashes.
  std::string token = random_hex(24);
  json details = run_details(rc.body);
  details["expectedCount"] = rc.body.value("expectedCount", json(0));
  details["expectedTotal"] = rc.body.value("expectedTotal", json(0));
  json auth = rc.auth;
  std::string audit_id;
  // The audit entry is written first because the run record stores its id as start_audit_id, which
  // finish can use to find the run.
  write_or_refuse(rc.store, [&](db::WriteContext& ctx) {
    auto s = rc.store.schema();
    AuditEntry e;
    e.action_type = "held_recovery_started";
    e.summary = "Held-order recovery started (" + action + ")";
    e.metadata = details;
    audit_id = write_audit(ctx, rc.store, auth, e);
    // The run is tied to the caller's user_id and begins with finished false. Those are the two
    // conditions finish demands of a run, whichever way it is found.
    records::create_record(ctx, rc.store, *s, collection(rc.store, "held_recovery_runs"),
                           {{"user_id", user_id},
                            {"token_hash", sha256_hex(token)},
                            {"action", action},
                            {"start_audit_id", audit_id},
                            {"finished", false}},
                           records::server_requester());
    return Response::json(200, json::object());
  });
  return Response::json(200, {{"auditId", audit_id}, {"runToken", token}});
}

Response finish(RouteContext& rc) {
  if (!may(rc, "orders.recover_held"))
    return refusal(403, "forbidden", "The recovery needs the right orders.recover_held.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string user_id = text_field(rc.auth, "id");
  std::string token = body_text(rc.body, "runToken");
  std::string start_id = body_text(rc.body, "startAuditId");
  json details = run_details(rc.body);
  for (const char* key : {"processed", "failed", "recoveredTotal"})
    details[key] = rc.body.value(key, json(0)).is_number() ? rc.body[key] : json(0);
  // Only the JSON value true counts as aborted; the text "true" or the number 1 reads as false.
  details["aborted"] = rc.body.value("aborted", json(false)) == json(true);
  details["startAuditId"] = start_id;
  json auth = rc.auth;
  return write_or_refuse(rc.store, [&](db::WriteContext& ctx) {
    // The caller's run ends, found by its token or by its start entry.
    auto st = ctx.conn.prepare(
        "SELECT id FROM held_recovery_runs WHERE user_id = ? AND finished = 0 AND (token_hash = ? "
        "OR (start_audit_id = ? AND start_audit_id != ''))");
    st.bind(1, user_id);
    // A missing token is bound as an empty text instead of being hashed. The run is then found
    // through its start entry.
    st.bind(2, token.empty() ? std::string() : sha256_hex(token));
    st.bind(3, start_id);
    // The ids are gathered before any update, so the table is not changed while this query is
    // still walking it.
    std::vector<std::string> runs;
    while (st.step()) runs.push_back(st.text(0));
    auto s = rc.store.schema();
    for (const auto& id : runs)
      records::update_record(ctx, rc.store, *s, collection(rc.store, "held_recovery_runs"), id,
                             {{"finished", true}}, records::server_requester());
    AuditEntry e;
    e.action_type = "held_recovery_completed";
    // Reads, for example, "Held-order recovery stopped: 3 processed, 1 failed".
    e.summary = "Held-order recovery " +
                std::string(details["aborted"] == json(true) ? "stopped" : "finished") + ": " +
                details["processed"].dump() + " processed, " + details["failed"].dump() + " failed";
    e.financial_delta = details["recoveredTotal"].get<double>();
    e.metadata = details;
    return Response::json(200, {{"auditId", write_audit(ctx, rc.store, auth, e)}});
  });
}

}  // namespace

void add_recovery_routes(api::Routes& routes) {
  // The summary only selects, so it is registered as a read. Start and finish ask for no
  // transaction because they do their writing through write_or_refuse.
  routes.add("POST", "/api/orders/recover-held/summary", api::TxMode::Read, summary);
  routes.add("POST", "/api/orders/recover-held/start", api::TxMode::None, start);
  routes.add("POST", "/api/orders/recover-held/finish", api::TxMode::None, finish);
}

}  // namespace qz::orders
