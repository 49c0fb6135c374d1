/*
 * Settles what a held order still owes and closes it in the route's write transaction. Rights and
 * body are checked first, then the order is read and refused if it is settled or its figures do
 * not add up. The rest is worked out in whole cents, a payment and, with a register, a ledger
 * movement are written, and only then is the order completed. Promotions and the table follow from
 * the saved order. A refusal leaves by a thrown coded error, so each check stands before the first
 * write.
 */
#include "server/pos/pay_held.h"

#include <algorithm>

#include "server/access/route_rights.h"
#include "server/access/route_writes.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/money.h"
#include "server/orders/orders.h"
#include "server/pos/sale_totals.h"
#include "server/pos/sale_writes.h"
#include "server/records/found_record.h"
#include "server/records/records.h"

namespace qz::pos {

namespace {

using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;

constexpr const char* kDefaultNote = "Pay All Now";

// A status of `completed` does not count as settled while the payment status is still open, so a
// sale closed on account can still be paid here.
bool settled(const json& order) {
  std::string payment = text_field(order, "payment_status");
  std::string status = text_field(order, "status");
  return payment == "paid" || payment == "refunded" || status == "cancelled" ||
         status == "refunded";
}

Response pay_held(RouteContext& rc) {
  access::PaymentRoute paying;
  // The right a payment's create asks for.
  if (!access::may(rc, "sales.complete_sale") && !access::may(rc, "payments.apply"))
    throw coded_error(403, "forbidden",
                      "Paying an order needs the right sales.complete_sale or payments.apply.");
  api::require_object(rc.body);
  std::string order_id = body_text(rc.body, "orderId");
  if (order_id.empty()) throw coded_error(400, "invalid_request", "Cannot be blank.", "orderId");
  // A blank method falls back to cash before the check, so only a filled but unknown method is
  // refused.
  std::string method = body_text(rc.body, "method");
  if (method.empty()) method = "cash";
  if (method != "cash" && method != "card" && method != "ewallet")
    throw coded_error(400, "invalid_method", "A method is cash, card or ewallet.", "method");
  // The register is optional, but a named one must exist: its id goes into both the payment's
  // reference and the ledger movement.
  std::string register_id = body_text(rc.body, "registerId");
  if (!register_id.empty() &&
      !records::find_record(rc.conn, collection(rc, "cash_registers"), register_id))
    throw coded_error(400, "register_not_found", "No such cash register.", "registerId");
  std::string note = body_text(rc.body, "note").substr(0, 200);
  if (note.empty()) note = kDefaultNote;

  const auto& orders_c = collection(rc, "orders");
  // Read inside the write transaction, so the state checked here is the state that gets paid; a
  // second till arriving later finds the order already settled.
  auto order = records::find_record(rc.conn, orders_c, order_id);
  if (!order) throw coded_error(404, "order_not_found", "The order does not exist.", "orderId");
  if (settled(*order))
    throw coded_error(409, "already_paid", "This order is already paid or closed.", "orderId");
  orders::refuse_settled_sale(*order);
  // Checked before any money is written, since the amount taken below comes from the stored total
  // and not from the lines.
  if (!adds_up(*order))
    throw coded_error(409, "total_mismatch",
                      "The total changed: the lines, discount and tax come to another amount.",
                      "orderId");

  // The stored total is before the tip; both are owed.
  int64_t due = money::to_cents(member(*order, "total")).value_or(0) +
                money::to_cents(member(*order, "tip")).value_or(0);
  // With a total of 20.00, a tip of 2.00 and 5.00 already held, `due` is 2200, `held` 500 and
  // `rest` 1700. An amount that is missing or unreadable counts as 0.
  int64_t held = money::to_cents(member(*order, "amount_paid")).value_or(0);
  // An order holding more than it owes gives 0 and not a negative payment; `held + rest` below
  // then keeps the larger amount.
  int64_t rest = std::max<int64_t>(0, due - held);
  std::string number = text_field(*order, "order_number");
  std::string customer_id = text_field(*order, "customer_id");

  // With nothing left to pay no money record is written, yet the order is still completed and its
  // table settled.
  if (rest > 0) {
    // The payment comes first because the movement below stores its id in `related_payment_id`.
    json payment = write_money(rc, "payments",
                               {{"customer_id", customer_id},
                                {"order_id", order_id},
                                {"amount", money::from_cents(rest)},
                                {"method", method},
                                {"status", "completed"},
                                {"notes", note},
                                {"reference", register_id}},
                               "payment_failed");
    // Without a register the payment stands alone and no cash movement is recorded. With one, card
    // and e-wallet payments are recorded too, told apart by `payment_method`.
    if (!register_id.empty())
      write_money(rc, "cash_transactions",
                  {{"register_id", register_id},
                   {"type", cash::kIn},
                   {"operation_type", "payment"},
                   {"amount", money::from_cents(rest)},
                   {"description", note + " – Order " + number},
                   {"created_by", "system"},
                   {"notes", order_id},
                   {"related_order_id", order_id},
                   {"related_payment_id", text_field(payment, "id")},
                   {"related_invoice_ref", "ORD-" + number},
                   {"payment_method", method},
                   {"is_system_generated", true}},
                  "movement_failed");
  }

  auto s = rc.store.schema();
  // The payment and its movement leave the order's row as it was read.
  json saved = records::update_found_record(*rc.write, rc.store, *s, orders_c, *order,
                                            {{"status", "completed"},
                                             {"payment_status", "paid"},
                                             {"payment_method", method},
                                             {"amount_paid", money::from_cents(held + rest)},
                                             {"balance", 0},
                                             {"completed_at", now_datetime()}},
                                            rc.requester())
                   .record;
  // No ids are sent along, so only the promotions in the order's own `applied_promotions` are
  // claimed. A claim over its limit comes back as an entry and does not stop the payment.
  json claims =
      claim_promotions(rc, saved, json::array(), customer_id, body_text(rc.body, "sessionId"));
  json table = settle_table(rc, saved);
  // Read again so the answer shows the row as it stands after all the writes above; `amount` is
  // what was paid now, not the order's total.
  auto stored = records::find_record(rc.conn, orders_c, order_id);
  return Response::json(200, {{"order", records::public_record(orders_c, *stored, rc.requester())},
                              {"amount", money::from_cents(rest)},
                              {"table", std::move(table)},
                              {"claims", std::move(claims)}});
}

}  // namespace

void add_pay_held_route(api::Routes& routes) {
  // The handler dereferences `rc.write`, so the route has to be registered in write mode.
  routes.add("POST", "/api/orders/pay-held", api::TxMode::Write, pay_held);
}

}  // namespace qz::pos
