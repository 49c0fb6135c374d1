/*
 * Runs a register's cash shift: opening with a counted float, putting cash in or taking it out,
 * reading the figures, and closing with a count. The shift's state lives in its cash_sessions row
 * and its movements in cash_transactions rows that carry its session_id; the handlers keep nothing
 * between requests. While the shift is open its figures are worked out afresh through read_shift;
 * close_session stores them in the row, and a closed shift is answered from there. Opening and
 * closing each write a movement for any gap between the register and the count.
 */
#include "server/cash/sessions.h"

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/cash/tenders.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/records/records.h"

namespace qz::cash {

using money::from_cents;
using money::to_cents;

namespace {

using api::RouteContext;
using api::text_field;
using http::Response;

constexpr const char* kSessions = "cash_sessions";
// The queries in open_session_of and pending_orders' neighbours aside, the blocker's filter also
// spells out 'open' as text, so a change to this value has to be made there too.
constexpr const char* kOpen = "open";
constexpr const char* kClosed = "closed";

// A superuser skips the membership test but still goes through access::holds. Handlers call this
// first, so a caller without the right learns nothing about registers or sessions from later
// errors.
void require_member_right(RouteContext& rc, const char* right) {
  if (!rc.superuser() && !access::is_member(rc.auth))
    throw coded_error(403, "forbidden", "Sign in as a member.");
  if (!access::holds(rc.conn, rc.auth, right))
    throw coded_error(403, "forbidden",
                      std::string("Access Denied: this needs the right ") + right + ".");
}

// A sent amount: a number of at least 0 (more than 0 when `positive`); empty, missing or text is
// refused like a negative one.
int64_t required_amount(const json& body, const char* field, bool positive) {
  const json& value = member(body, field);
  // A number sent as text, such as "12.50", is refused here and not converted.
  if (!value.is_number())
    throw coded_error(400, "invalid_amount", "Enter an amount of at least 0.", field);
  int64_t cents = amount_cents(value, field);
  // Tested on the converted cents, so a positive amount that comes out as 0 cents is refused as
  // well.
  if (positive && cents <= 0)
    throw coded_error(400, "invalid_amount", "Enter an amount above 0.", field);
  return cents;
}

// Only the empty string is refused; text is not trimmed, so a single space passes here and fails
// later, when no record has that id.
std::string required_text(const json& body, const char* field) {
  const json& value = member(body, field);
  if (!value.is_string() || value.get<std::string>().empty())
    throw coded_error(400, "invalid_request", "Required.", field);
  return value.get<std::string>();
}

// A field that is missing or gives no cents counts as 0, so a session opened without a gap reads
// an opening difference of 0.
int64_t cents_of(const json& record, const char* key) {
  return to_cents(member(record, key)).value_or(0);
}

// Gives nullopt when the register has no open session, and the one opened earliest if there were
// several. The query finds only the id; find_record then loads the full record.
std::optional<json> open_session_of(db::Connection& conn, const db::Store& store,
                                    const std::string& register_id) {
  auto st = conn.prepare(
      "SELECT id FROM cash_sessions WHERE register_id = ? AND status = 'open' ORDER BY opened_at "
      "LIMIT 1");
  st.bind(1, register_id);
  if (!st.step()) return std::nullopt;
  return records::find_record(conn, records::collection(store, kSessions), st.text(0));
}

json session_of(RouteContext& rc) {
  std::string id = required_text(rc.body, "sessionId");
  auto session = records::find_record(rc.conn, records::collection(rc.store, kSessions), id);
  if (!session) throw coded_error(404, "session_not_found", "No such cash session.", "sessionId");
  return *session;
}

// The status comes from the session as the caller loaded it, so load it in the same transaction as
// the write that relies on this test.
void require_open(const json& session) {
  if (text_field(session, "status") != kOpen)
    throw coded_error(409, "session_closed", "This cash session is already closed.", "sessionId");
}

// opening_movement_id is empty when the float matched the register's cash, because open_shift then
// writes no movement. The caller chooses `until`, which lets close_session use one instant for the
// figures and for closed_at.
Shift shift_of(db::Connection& conn, const json& session, const std::string& until) {
  return read_shift(conn, text_field(session, "register_id"),
                    text_field(session, "opening_movement_id"), cents_of(session, "opening_float"),
                    text_field(session, "opened_at"), until);
}

// Orders taken since the shift opened that are neither paid nor given up, nor sold on account
// (a term sale is settled for the till: the customer owes it).
long long pending_orders(db::Connection& conn, const std::string& from) {
  // COALESCE keeps orders whose is_term_payment or payment_method is NULL: a comparison with NULL
  // is not true in SQL, so without it they would drop out of the count. The query is bounded by
  // the opening time and not by a register.
  auto st = conn.prepare(
      "SELECT COUNT(*) FROM orders WHERE created >= ? AND payment_status NOT IN ('paid', "
      "'refunded') AND status NOT IN ('cancelled', 'refunded') AND COALESCE(is_term_payment, 0) "
      "!= 1 AND COALESCE(payment_method, '') != 'term'");
  st.bind(1, from);
  return st.step() ? st.integer(0) : 0;
}

// Converts cents to amounts only here, after the sums are done. The opening difference is read
// from the session, since ShiftCash is not where it is kept.
json figures_json(const ShiftCash& shift, long long pending, const json& session) {
  return {{"openingBalance", from_cents(shift.opening)},
          {"openingDifference", from_cents(cents_of(session, "opening_difference"))},
          {"cashSales", from_cents(shift.sales)},
          {"cashIn", from_cents(shift.cash_in)},
          {"cashOut", from_cents(shift.cash_out)},
          {"cashRefunds", from_cents(shift.refunds)},
          {"expectedCash", from_cents(shift.expected())},
          {"pendingOrders", pending}};
}

// Uses the same keys as figures_json, so a client reads an open and a closed shift alike. The
// values were fixed by close_session, so movements edited later do not change them. A figure added
// to one function belongs in the other, and in the update at the end of close_session.
json stored_figures(const json& session) {
  return {{"openingBalance", member(session, "opening_float")},
          {"openingDifference", from_cents(cents_of(session, "opening_difference"))},
          {"cashSales", member(session, "cash_sales")},
          {"cashIn", member(session, "cash_in")},
          {"cashOut", member(session, "cash_out")},
          {"cashRefunds", member(session, "cash_refunds")},
          {"expectedCash", member(session, "expected")},
          {"pendingOrders", member(session, "pending_orders")}};
}

// The orders the shift's takings paid, for its Z ticket. Its sales and payments figures are the
// day's, written into the snapshot by the reports as the shift closes (server/reports/shift_z.h).
json takings_json(const ShiftTakings& takings) { return {{"orders", takings.orders.size()}}; }

// Writes in up to three steps: the session, then the movement that needs the session's id, then
// the session again to record the movement's id. They share the route's write transaction, so the
// links are made together.
Response open_shift(RouteContext& rc) {
  require_member_right(rc, "cash.opening_balance.edit");
  api::require_object(rc.body);
  std::string register_id = required_text(rc.body, "registerId");
  // Zero is accepted, since a drawer may open empty.
  int64_t opening = required_amount(rc.body, "openingBalance", false);
  auto till =
      records::find_record(rc.conn, records::collection(rc.store, "cash_registers"), register_id);
  if (!till) throw coded_error(400, "register_not_found", "No such cash register.", "registerId");
  // The writer runs one transaction at a time: a second terminal opening the same register
  // finds this session here once the first commits.
  if (open_session_of(rc.conn, rc.store, register_id))
    throw coded_error(409, "session_open", "This register already has an open cash session.",
                      "registerId");

  auto s = rc.store.schema();
  const auto& sessions = records::collection(rc.store, kSessions);
  std::string now = now_datetime();
  std::string name = text_field(rc.auth, "name");
  json session = records::create_record(*rc.write, rc.store, *s, sessions,
                                        {{"register_id", register_id},
                                         {"register_name", text_field(*till, "name")},
                                         {"status", kOpen},
                                         {"opened_by", text_field(rc.auth, "id")},
                                         {"opened_by_name", name},
                                         {"opened_at", now},
                                         {"opening_float", from_cents(opening)}},
                                        records::server_requester())
                     .record;
  // The float is the count of what the drawer holds, not money coming in. What it differs by
  // from the register's cash moves the register so that it follows the drawer: with a reason
  // (notes brought from the safe, takings banked) as a movement of the day; without one it is
  // the shift's opening difference, which the day's expected cash leaves out (kOpeningDifference)
  // so the gap shows in the day's difference as well as on the shift.
  int64_t change = opening - cents_of(*till, "current_balance");
  std::string reason = text_field(rc.body, "reason").substr(0, 255);
  // With 100.00 in the register and 80.00 counted, change is -2000: a "sortie" of 20.00 is written
  // and the register comes down to 80.00. Without a reason, opening_difference becomes -20.00;
  // with one it is 0 and the movement counts in the day. When the two agree, no movement is
  // written.
  if (change != 0) {
    std::string label = text_field(rc.body, "description");
    // The amount is stored without a sign and the type carries the direction, as effects expects:
    // it negates an outgoing amount itself.
    bool in = change > 0;
    json movement = records::create_record(
                        *rc.write, rc.store, *s, records::collection(rc.store, "cash_transactions"),
                        {{"register_id", register_id},
                         {"type", in ? kIn : "sortie"},
                         {"operation_type", in ? "manual_in" : "manual_out"},
                         {"amount", from_cents(in ? change : -change)},
                         {"description", label.empty() ? "Opening Balance" : label.substr(0, 255)},
                         {"reason", reason},
                         {"category", reason.empty() ? kOpeningDifference : kFromTheSafe},
                         {"session_id", text_field(session, "id")},
                         {"created_by", name.empty() ? "system" : name},
                         {"is_system_generated", true}},
                        records::server_requester())
                        .record;
    // The result replaces `session`, so the answer shows the link to the movement and the opening
    // difference.
    session = records::update_record(
                  *rc.write, rc.store, *s, sessions, text_field(session, "id"),
                  {{"opening_movement_id", text_field(movement, "id")},
                   {"opening_difference", reason.empty() ? from_cents(change) : json(0)},
                   {"opening_reason", reason}},
                  records::server_requester())
                  .record;
  }
  // The writes ran as the server, but the answer is shaped by public_record for the member who
  // asked.
  return Response::json(200,
                        {{"session", records::public_record(sessions, session, rc.requester())}});
}

// Records cash put in or taken out during an open shift and answers with the movement and the
// refreshed figures. The register comes from the session and not from the request, so a movement
// cannot land on a register other than the shift's.
Response move_cash(RouteContext& rc) {
  require_member_right(rc, "cash.transaction.create");
  api::require_object(rc.body);
  json session = session_of(rc);
  require_open(session);
  std::string direction = text_field(rc.body, "direction");
  if (direction != "in" && direction != "out")
    throw coded_error(400, "invalid_request", "Must be \"in\" or \"out\".", "direction");
  // Zero is refused here, unlike for a float or a count, because a movement of nothing has no
  // direction.
  int64_t amount = required_amount(rc.body, "amount", true);
  bool in = direction == "in";
  std::string reason = text_field(rc.body, "reason").substr(0, 2000);
  std::string label = text_field(rc.body, "description");
  // The label is used as the description only when no reason was sent; a reason takes its place in
  // full, up to its 2000 bytes, while a label is cut to 255.
  if (label.empty()) label = in ? "Cash In" : "Cash Out";
  std::string name = text_field(rc.auth, "name");
  auto s = rc.store.schema();
  // is_system_generated is false, so server_only leaves the movement editable, and its manual kind
  // asks for cash.transaction.create, the same right that was needed here. The movements that
  // open_shift and close_session write carry true and stay with the server.
  json written = records::create_record(
                     *rc.write, rc.store, *s, records::collection(rc.store, "cash_transactions"),
                     {{"register_id", text_field(session, "register_id")},
                      {"type", in ? kIn : "sortie"},
                      {"operation_type", in ? "manual_in" : "manual_out"},
                      {"amount", from_cents(amount)},
                      {"description", reason.empty() ? label.substr(0, 255) : reason},
                      {"reason", reason},
                      {"session_id", text_field(session, "id")},
                      {"created_by", name.empty() ? "system" : name},
                      {"is_system_generated", false}},
                     records::server_requester())
                     .record;
  // Taken after the write, so that the period the figures cover reaches the movement just created.
  std::string now = now_datetime();
  return Response::json(
      200, {{"movement", written},
            {"figures",
             figures_json(shift_of(rc.conn, session, now).cash,
                          pending_orders(rc.conn, text_field(session, "opened_at")), session)}});
}

Response shift_figures(RouteContext& rc) {
  if (!rc.superuser() && !access::is_member(rc.auth))
    throw coded_error(403, "forbidden", "Sign in as a member.");
  // The drawer's figures are for who reads the cash, and for who opens or closes its shift.
  if (!access::holds(rc.conn, rc.auth, "cash.view") &&
      !access::holds(rc.conn, rc.auth, "cash.opening_balance.edit") &&
      !access::holds(rc.conn, rc.auth, "cash.shift.close"))
    throw coded_error(403, "forbidden",
                      "Access Denied: this needs the right cash.view or a shift right.");
  api::require_object(rc.body);
  json session = session_of(rc);
  // An open shift is worked out up to this moment, and its pending orders are counted again on
  // each call; a closed one is answered from the values stored at its close.
  json answer =
      text_field(session, "status") == kOpen
          ? figures_json(shift_of(rc.conn, session, now_datetime()).cash,
                         pending_orders(rc.conn, text_field(session, "opened_at")), session)
          : stored_figures(session);
  const auto& sessions = records::collection(rc.store, kSessions);
  return Response::json(200,
                        {{"session", records::public_record(sessions, session, rc.requester())},
                         {"figures", answer}});
}

Response close_shift(RouteContext& rc) {
  require_member_right(rc, "cash.shift.close");
  api::require_object(rc.body);
  json session = session_of(rc);
  // close_session does not test the status itself, so this check is what stops a second close from
  // writing another difference and replacing the stored figures.
  require_open(session);
  // A count of 0 is valid and differs from no count: it makes the whole expected cash a
  // difference, whereas nullopt would make the count equal to it.
  int64_t counted = required_amount(rc.body, "countedCash", false);
  json closed = close_session(*rc.write, rc.store, session, counted, rc.auth);
  return Response::json(
      200, {{"session", records::public_record(records::collection(rc.store, kSessions), closed,
                                               rc.requester())}});
}

}  // namespace

// Closes a shift for the close route and for the exercise blocker. The caller must have loaded the
// session and know that it is open. Without a count the expected cash stands in for it, so the
// difference is 0 and no movement is written. A closer that is not an object leaves the closer's
// id and name empty.
json close_session(db::WriteContext& write, const db::Store& store, const json& session,
                   std::optional<int64_t> counted_cents, const json& closer) {
  // One instant serves as the end of the period read, the ticket's endTime and the session's
  // closed_at, so the three cannot disagree.
  std::string now = now_datetime();
  std::string from = text_field(session, "opened_at");
  // One read of the shift's movements: the drawer's figures and the takings beside them agree.
  Shift read = shift_of(write.conn, session, now);
  // Read before the closing difference is written below, so that movement cannot enter the figures
  // it is derived from.
  const ShiftCash& shift = read.cash;
  // With 95.00 expected and 92.50 counted, difference is -250: below, a "sortie" of 2.50 brings
  // the register down to the count. With 96.00 counted it is +100, and 1.00 goes in.
  int64_t counted = counted_cents.value_or(shift.expected());
  int64_t difference = counted - shift.expected();
  long long pending = pending_orders(write.conn, from);
  std::string closer_name = closer.is_object() ? text_field(closer, "name") : "";
  json sums = takings_json(read.takings);
  // The ticket's drawer block: the shift's figures with the count in place of the pending orders.
  json drawer = figures_json(shift, pending, session);
  drawer.erase("pendingOrders");
  drawer["actualCash"] = from_cents(counted);
  drawer["difference"] = from_cents(difference);
  // The session's id doubles as the report number. Names are copied in as they stand now, so the
  // ticket keeps them if a register or a member is renamed later.
  json snapshot = {{"type", "Z"},
                   {"reportNumber", text_field(session, "id")},
                   {"startTime", from},
                   {"endTime", now},
                   {"registerId", text_field(session, "register_id")},
                   {"registerName", text_field(session, "register_name")},
                   {"openedBy", text_field(session, "opened_by_name")},
                   {"closedBy", closer_name},
                   {"financials", json::object()},
                   {"payments", json::object()},
                   {"cashDrawer", drawer},
                   {"stats", {{"totalOrders", sums["orders"]}, {"pendingOrders", pending}}}};
  auto s = store.schema();
  // The register follows the count, so the next shift opens at what the drawer holds and the
  // gap shows once: on this shift, and in its day, whose expected cash leaves the square out.
  if (difference != 0)
    records::create_record(write, store, *s, records::collection(store, "cash_transactions"),
                           {{"register_id", text_field(session, "register_id")},
                            {"type", difference > 0 ? kIn : "sortie"},
                            {"operation_type", difference > 0 ? "manual_in" : "manual_out"},
                            {"amount", from_cents(difference > 0 ? difference : -difference)},
                            {"description", "Closing Difference"},
                            {"category", kClosingDifference},
                            {"session_id", text_field(session, "id")},
                            {"created_by", closer_name.empty() ? "system" : closer_name},
                            {"is_system_generated", true}},
                           records::server_requester());
  // Stores the figures under the names that stored_figures reads back; opening_float and
  // opening_difference are left as open_shift set them. The status changes in this same update, so
  // a session is not marked closed without its figures and snapshot.
  return records::update_record(write, store, *s, records::collection(store, kSessions),
                                text_field(session, "id"),
                                {{"status", kClosed},
                                 {"closed_by", closer.is_object() ? text_field(closer, "id") : ""},
                                 {"closed_by_name", closer_name},
                                 {"closed_at", now},
                                 {"cash_sales", from_cents(shift.sales)},
                                 {"cash_in", from_cents(shift.cash_in)},
                                 {"cash_out", from_cents(shift.cash_out)},
                                 {"cash_refunds", from_cents(shift.refunds)},
                                 {"expected", from_cents(shift.expected())},
                                 {"counted", from_cents(counted)},
                                 {"difference", from_cents(difference)},
                                 {"pending_orders", pending},
                                 {"z_snapshot", snapshot}},
                                records::server_requester())
      .record;
}

// Opening, moving cash and closing dereference rc.write, so they need TxMode::Write. Reading the
// figures writes nothing and runs in a read transaction.
void add_session_routes(api::Routes& routes) {
  routes.add("POST", "/api/cash/sessions/open", api::TxMode::Write, open_shift);
  routes.add("POST", "/api/cash/sessions/movement", api::TxMode::Write, move_cash);
  routes.add("POST", "/api/cash/sessions/figures", api::TxMode::Read, shift_figures);
  routes.add("POST", "/api/cash/sessions/close", api::TxMode::Write, close_shift);
}

// Lists open sessions as a blocker and gives the step that clears one: closing it through
// close_session, as the route does, but with no count, so no difference is invented for a drawer
// that nobody counted.
void add_session_exercise_steps(exercise::Registry& registry) {
  registry.reset(kSessions);
  registry.blocker({"openSessions", kSessions, "status = 'open'", json::object(),
                    [](exercise::StepContext& step, const std::string& id) {
                      // Loaded again by id, because the step receives only the id; a session that
                      // is no longer found is skipped.
                      auto session = records::find_record(
                          step.write.conn, records::collection(step.store, kSessions), id);
                      if (session)
                        close_session(step.write, step.store, *session, std::nullopt, step.actor);
                    }});
}

}  // namespace qz::cash
