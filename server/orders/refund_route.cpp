// A completed order's refund, whole: what was paid goes back on the chosen register by the tenders
// it came in by (the drawer gives back only the cash part, a card part is recorded as card), the
// order turns refunded (the loyalty and stock hooks reverse its points and consumption on that
// change), the customer's account drops what the order still owed, and a refund record and an
// audit entry are kept, all in one transaction.
#include <algorithm>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/cash/tenders.h"
#include "server/core/money.h"
#include "server/customers/balance.h"
#include "server/orders/desk_routes.h"
#include "server/orders/order_audit.h"
#include "server/orders/orders.h"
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

// One of three signs is enough: the order's status, its payment status, or a row in order_refunds.
// The row still blocks a second refund if the order's two status fields were changed afterwards.
bool refunded(db::Connection& conn, const json& order) {
  if (text_field(order, "status") == "refunded" ||
      text_field(order, "payment_status") == "refunded")
    return true;
  auto st = conn.prepare("SELECT 1 FROM order_refunds WHERE order_id = ? LIMIT 1");
  st.bind(1, text_field(order, "id"));
  return st.step();
}

// The refusal the order's state calls for, if any.
std::optional<Response> refuse_order(db::Connection& conn, const std::optional<json>& order) {
  // The order of the checks matters. A missing order must be caught before it is dereferenced, and
  // a refunded one before the completed test, which would otherwise answer not_refundable for an
  // order whose status is already refunded.
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  if (refunded(conn, *order))
    return refusal(409, "already_refunded", "This order has already been refunded.");
  if (text_field(*order, "status") != "completed")
    return refusal(409, "not_refundable", "Only a completed order can be refunded.");
  return std::nullopt;
}

// Checks the right, the body, the order and the PIN first, then does the rest inside one write. In
// that write, the refusals and the request for confirmation all return before the first record is
// created, so those answers leave no partial refund behind. Keep new checks above the movements
// for the same reason.
Response refund(RouteContext& rc) {
  if (!may(rc, "sales.refund"))
    return refusal(403, "forbidden", "Refunding an order needs the right sales.refund.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string order_id = body_text(rc.body, "orderId");
  std::string register_id = body_text(rc.body, "registerId");
  std::string reason = body_text(rc.body, "reason").substr(0, 1000);
  std::string pin = body_text(rc.body, "pin");
  // Only a JSON true confirms; the text "true" or the number 1 counts as no.
  bool confirm_negative = rc.body.value("confirmNegative", json(false)) == json(true);
  if (order_id.empty()) return refusal(400, "invalid_request", "orderId is missing.");
  if (register_id.empty()) return refusal(400, "register_required", "Choose a cash register.");

  const auto& orders = collection(rc.store, "orders");
  // This early look answers the plain refusals before the PIN is checked and the write opened. It
  // does not replace the check inside the write.
  if (auto refused = refuse_order(rc.conn, records::find_record(rc.conn, orders, order_id)))
    return *refused;
  if (auto refused = refuse_pin(rc, pin, "pin_not_set")) return *refused;

  json auth = rc.auth;
  std::string author = caller_name(rc, "System");
  return write_or_refuse(rc.store, [&](db::WriteContext& ctx) -> Response {
    auto s = rc.store.schema();
    // Read again in the write: another terminal may have refunded it meanwhile.
    auto order = records::find_record(ctx.conn, orders, order_id);
    // This copy of the order, read before anything changes, also supplies the amounts below and
    // the audit entry's "before" side.
    if (auto refused = refuse_order(ctx.conn, order)) return *refused;
    auto till = records::find_record(ctx.conn, collection(rc.store, "cash_registers"), register_id);
    if (!till) return refusal(400, "register_not_found", "No such cash register.");

    // Never more goes back than the order's movements took in.
    auto taken = cash::taken_for_order(ctx.conn, order_id);
    int64_t took = 0;
    for (const auto& t : taken) took += t.cents;
    // With 50.00 marked as paid but movements that took in 42.00, took is 4200 and so is paid. A
    // negative amount_paid counts as 0.
    int64_t paid = std::clamp<int64_t>(cents_of(*order, "amount_paid"), 0, took);
    auto back = cash::refund_tenders(paid, taken, register_id);
    // For 30.00 in cash and 20.00 by card, cash_back is 3000 while paid is 5000.
    int64_t cash_back = 0;
    for (const auto& t : back)
      if (t.method == "cash") cash_back += t.cents;
    // Only the cash part leaves the drawer, so only it can take the register below zero.
    int64_t balance = cents_of(*till, "current_balance");
    // With 20.00 in the register and 30.00 of cash to give back, the answer is a 200 asking for
    // confirmation, with a resulting balance of -10.00, and nothing is written. The caller has to
    // send the request again with confirmNegative set. A refund without a cash part never asks,
    // even on a register already below zero.
    if (cash_back > 0 && balance - cash_back < 0 && !confirm_negative)
      return Response::json(200, {{"needsConfirmation", true},
                                  {"currentBalance", money::from_cents(balance)},
                                  {"refundAmount", money::from_cents(cash_back)},
                                  {"resultingBalance", money::from_cents(balance - cash_back)}});

    std::string number = text_field(*order, "order_number");
    RouteAudit audited;
    json movements = json::array();
    // One movement is made for each tender given back, its amount left unnegated and its direction
    // told by the type. The created records are kept because the audit entry needs their ids.
    for (const auto& t : back)
      movements.push_back(records::create_record(ctx, rc.store, *s,
                                                 collection(rc.store, "cash_transactions"),
                                                 {{"register_id", register_id},
                                                  {"type", "decaissement"},
                                                  {"operation_type", "refund"},
                                                  {"amount", money::from_cents(t.cents)},
                                                  {"description", "Refund Order #" + number},
                                                  {"category", "Remboursement"},
                                                  {"reason", reason},
                                                  {"created_by", author},
                                                  {"related_order_id", order_id},
                                                  {"related_invoice_ref", "ORD-" + number},
                                                  {"payment_method", t.method},
                                                  {"is_system_generated", true}},
                                                 records::server_requester())
                              .record);
    // A refunded sale leaves the customer's account (server/customers/balance.h).
    std::string customer_id = text_field(*order, "customer_id");
    // The account's change is measured, not computed: the stored balance is read on both sides of
    // the order's update. If it goes from 120.00 to 100.00, account_change is -2000. Moving either
    // read across the update would lose the difference.
    int64_t owed_before = customers::stored_cents(ctx.conn, customer_id);
    // Both fields are set together, and each alone is enough for refunded() to refuse a repeat.
    // The record answered is the one the audit entry shows as the order's new state.
    auto after = records::update_record(ctx, rc.store, *s, orders, order_id,
                                        {{"status", "refunded"}, {"payment_status", "refunded"}},
                                        records::server_requester())
                     .record;
    int64_t account_change = customers::stored_cents(ctx.conn, customer_id) - owed_before;

    // The amount is the whole of paid, card part included. This row is also the one refunded()
    // looks for.
    records::create_record(ctx, rc.store, *s, collection(rc.store, "order_refunds"),
                           {{"order_id", order_id},
                            {"order_number", number},
                            {"register_id", register_id},
                            {"amount", money::from_cents(paid)},
                            {"reason", reason},
                            {"actor_id", text_field(auth, "id")},
                            {"actor_name", author}},
                           records::server_requester());

    AuditEntry e;
    e.order_id = order_id;
    e.order_number = number;
    e.action_type = "order_voided";
    e.summary = "Order #" + number + " refunded" + (reason.empty() ? "" : ": " + reason);
    // Money going out is negative in the audit entry: 4200 cents paid back gives -42.0. The
    // movements' amounts get the same change of sign below.
    e.financial_delta = -money::from_cents(paid).get<double>();
    e.before = audit_snapshot(*order);
    e.snapshot = audit_snapshot(after);
    e.customer_balance_change = static_cast<double>(account_change) / 100;
    // Set to a list first, so a refund without movements records an empty list.
    e.register_changes = json::array();
    for (const auto& m : movements)
      e.register_changes.push_back({{"registerId", register_id},
                                    {"movementId", text_field(m, "id")},
                                    {"amount", -m.value("amount", json(0)).get<double>()}});
    e.metadata = {{"reason", reason}, {"confirmNegative", confirm_negative}};
    write_audit(ctx, rc.store, auth, e);
    // cashRefunded carries everything given back, not just the drawer's part: 50.00 for 30.00 in
    // cash and 20.00 by card.
    return Response::json(200, {{"cashRefunded", money::from_cents(paid)},
                                {"orderId", order_id},
                                {"paymentStatus", "refunded"}});
  });
}

}  // namespace

void add_refund_route(api::Routes& routes) {
  // Registered with TxMode::None because the handler opens its own write through write_or_refuse,
  // once the early checks have passed.
  routes.add("POST", "/api/refund/order", api::TxMode::None, refund);
}

}  // namespace qz::orders
