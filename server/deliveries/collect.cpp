/*
 * Settles a delivery order from the tenders the driver brought back. `collect` first checks the
 * right, the request and the order's state, then works out tip, change and balance in whole cents,
 * and only then writes: the order, one cash movement per tender, the customer's payments and the
 * promotion claims. Later steps use the order as saved, for its number, names and claims. Refusals
 * are thrown as coded errors before the first write.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "server/access/route_rights.h"
#include "server/access/route_writes.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/cash/tenders.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/deliveries/deliveries.h"
#include "server/orders/orders.h"
#include "server/pos/sale_writes.h"
#include "server/records/records.h"

namespace qz::deliveries {

namespace {

using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// An amount that cannot be converted to cents counts as 0, so an order without a tip or an earlier
// payment needs no special case.
int64_t stored_cents(const json& order, const char* field) {
  return money::to_cents(member(order, field)).value_or(0);
}

Response collect(RouteContext& rc) {
  access::PaymentRoute paying;
  if (!access::may(rc, "sales.complete_sale"))
    throw coded_error(403, "forbidden", "Collecting needs the right sales.complete_sale.");
  api::require_object(rc.body);
  std::string order_id = body_text(rc.body, "orderId");
  if (order_id.empty()) throw coded_error(400, "invalid_request", "Cannot be blank.", "orderId");
  const json& expected = member(rc.body, "expectedAmountPaid");
  if (!expected.is_number())
    throw coded_error(400, "invalid_request", "Must be a number.", "expectedAmountPaid");

  const auto& orders_c = pos::collection(rc, "orders");
  auto order = records::find_record(rc.conn, orders_c, order_id);
  if (!order) throw coded_error(404, "order_not_found", "The order does not exist.", "orderId");
  std::string payment_status = text_field(*order, "payment_status");
  std::string status = text_field(*order, "status");
  if (payment_status == "paid" || payment_status == "refunded" || status == "cancelled" ||
      status == "refunded")
    throw coded_error(409, "not_collectable", "This order cannot be collected.", "orderId");
  // Another terminal collected since the page read the order.
  if (money::to_cents(expected).value_or(-1) != stored_cents(*order, "amount_paid"))
    throw coded_error(409, "stale_order", "The order changed meanwhile; reload it.", "orderId");

  std::string chosen = body_text(rc.body, "registerId");
  if (chosen.empty())
    throw coded_error(400, "register_required", "Choose a cash register.", "registerId");
  std::vector<cash::Tender> tenders = cash::read_tenders(rc.body, chosen);
  // A zero tender moves nothing and does not make the payment a split.
  std::erase_if(tenders, [](const cash::Tender& t) { return t.cents == 0; });
  cash::check_registers(rc, chosen, tenders);
  bool term = member(rc.body, "term") == true;
  std::string due_date = body_text(rc.body, "dueDate");
  // Zero tenders are already removed, so a list holding only zeros is refused here as well. A term
  // order may go through without any tender.
  if (!term && tenders.empty())
    throw coded_error(400, "no_payment_amount", "Enter a payment amount.", "tenders");
  if (term && due_date.empty())
    throw coded_error(400, "due_date_required", "A term payment needs a due date.", "dueDate");

  int64_t total = stored_cents(*order, "total");
  int64_t paid_before = stored_cents(*order, "amount_paid");
  // The new tip is added to the stored one and both are part of what is due: a total of 50.00 with
  // a stored tip of 2.00 and a new tip of 3.00 makes `due` 5500 cents.
  int64_t tip = stored_cents(*order, "tip") + cash::amount_cents(member(rc.body, "tip"), "tip");
  int64_t due = total + tip;
  // The driver hands back change to anyone but a customer, whose money above it is theirs.
  std::string customer_id = text_field(*order, "customer_id");
  // Stays at its defaults when the order has a customer. Their overpayment goes into `paid`
  // instead: 60.00 against 55.00 due stores a balance of -5.00. For others, the amount still owed
  // is floored at zero in case the order was already overpaid.
  cash::Change change;
  if (customer_id.empty())
    change = cash::give_change(tenders, std::max<int64_t>(0, due - paid_before));
  int64_t now_paid = 0;
  for (const auto& t : tenders) now_paid += t.cents;
  int64_t paid = paid_before + now_paid;

  // `payment_status` follows the amounts, while `status` follows `term` alone: a partial payment
  // without a term completes the order and leaves the rest in `balance`. A collection without a
  // term also clears any earlier due date.
  json fields = {{"payment_status", cash::payment_status(paid, due)},
                 {"status", term ? "pending" : "completed"},
                 {"payment_method", cash::payment_method(term, tenders)},
                 {"amount_paid", money::from_cents(paid)},
                 {"balance", money::from_cents(due - paid)},
                 {"tip", money::from_cents(tip)},
                 {"is_term_payment", term},
                 {"register_id", chosen},
                 {"due_date", term ? json(due_date) : json("")},
                 {"cash_tendered", money::from_cents(change.cash_tendered)},
                 {"change_given", money::from_cents(change.change)}};
  if (!term) fields["completed_at"] = now_datetime();
  auto s = rc.store.schema();
  json saved =
      records::update_record(*rc.write, rc.store, *s, orders_c, order_id, fields, rc.requester())
          .record;

  std::string number = text_field(saved, "order_number");
  std::optional<json> customer;
  // The id may point to a customer that is no longer found. The movements are then still written,
  // under the name kept on the order, but no customer payments are.
  if (!customer_id.empty())
    customer = records::find_record(rc.conn, pos::collection(rc, "customers"), customer_id);
  std::string customer_name = customer ? text_field(*customer, "name") : "";
  if (customer_name.empty()) customer_name = text_field(saved, "customer_name");
  std::string driver = text_field(saved, "livreur_name");
  if (driver.empty()) driver = "N/A";

  // Each movement goes to its tender's own register, which can differ from the `chosen` one stored
  // on the order.
  for (const auto& t : tenders)
    pos::write_money(rc, "cash_transactions",
                     {{"register_id", t.register_id},
                      {"type", cash::kIn},
                      {"operation_type", "sale"},
                      {"amount", money::from_cents(t.cents)},
                      {"description", "Delivery Order #" + number + " - " + customer_name + " (" +
                                          t.method + " via Driver: " + driver + ")"},
                      {"category", "Vente Delivery"},
                      {"created_by", "System"},
                      {"related_order_id", order_id},
                      {"related_invoice_ref", "ORD-" + number},
                      {"payment_method", t.method},
                      {"is_system_generated", true}},
                     "movement_failed");

  if (customer)
    pos::write_sale_payments(rc, tenders, customer_id, order_id,
                             "COD Payment collected for Order #" + number);

  json claims =
      pos::claim_promotions(rc, saved, json::array(), customer_id, body_text(rc.body, "sessionId"));
  // Reads the order again rather than reusing `saved`, so that changes made to it by the steps
  // after the update can show in the answer.
  auto stored = records::find_record(rc.conn, orders_c, order_id);
  return Response::json(200, {{"order", records::public_record(orders_c, *stored, rc.requester())},
                              {"paymentStatus", text_field(*stored, "payment_status")},
                              {"claims", std::move(claims)}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  // Needs the Write mode: `collect` dereferences `rc.write`, and its records must be stored
  // together or not at all.
  routes.add("POST", "/api/deliveries/collect", api::TxMode::Write, collect);
}

}  // namespace qz::deliveries
