/*
 * Takes payment for a sale: it checks the request, stores the order as created or updated, then
 * books what follows from it, namely promotion claims, cash movements, customer payments, the
 * loyalty redemption and the table. The request checks come before the first record is written,
 * and the later steps work from the order as it was stored, because its number exists only then.
 * Amounts are added and compared in whole cents and turned back only when stored. The checkout id,
 * saved on the order, lets a page send the same checkout again and get the sale back without
 * paying twice.
 */
#include "server/pos/checkout.h"

#include <cmath>
#include <vector>

#include "server/access/route_rights.h"
#include "server/access/route_writes.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/cash/tenders.h"
#include "server/core/api_error.h"
#include "server/core/ids.h"
#include "server/core/money.h"
#include "server/loyalty/loyalty.h"
#include "server/orders/orders.h"
#include "server/pos/pay_held.h"
#include "server/pos/sale_totals.h"
#include "server/pos/sale_writes.h"
#include "server/records/records.h"

namespace qz::pos {

namespace {

using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// Fields the checkout derives itself, whatever the page sent for them.
constexpr const char* kDerived[] = {"id",
                                    "checkout_id",
                                    "order_number",
                                    "amount_paid",
                                    "balance",
                                    "payment_status",
                                    "payment_method",
                                    "is_term_payment",
                                    "due_date",
                                    "tip",
                                    "cash_tendered",
                                    "change_given",
                                    "register_id",
                                    "created",
                                    "updated"};

// Only a JSON true counts; 1 or "true" reads as false.
bool flag(const json& body, const char* key) {
  const json& v = member(body, key);
  return v.is_boolean() && v.get<bool>();
}

// An empty text falls back just like a missing one, so a blank translation never reaches a
// booking.
std::string text_or(const json& texts, const char* key, const char* fallback) {
  std::string text = texts.is_object() ? text_field(texts, key) : "";
  return text.empty() ? fallback : text;
}

// The query finds just the id; the full record is then loaded, since the answer carries the whole
// order.
std::optional<json> stored_checkout(RouteContext& rc, const std::string& checkout_id) {
  auto st = rc.conn.prepare("SELECT id FROM orders WHERE checkout_id = ? LIMIT 1");
  st.bind(1, checkout_id);
  if (!st.step()) return std::nullopt;
  return records::find_record(rc.conn, collection(rc, "orders"), st.text(0));
}

// The customer's account must hold the unpaid rest of a term sale.
void check_credit(const json& customer, int64_t rest) {
  if (customer.value("is_unlimited_credit", false) == true) return;
  // A limit that is missing or unreadable becomes 0, which the next check refuses.
  int64_t limit = money::to_cents(member(customer, "credit_limit")).value_or(0);
  int64_t balance = money::to_cents(member(customer, "current_balance")).value_or(0);
  // Reaching the limit exactly is allowed. With a limit of 100.00 and a balance of 80.00, a rest
  // of 20.00 passes and 20.01 is refused.
  if (customer.value("enable_credit", false) != true || limit <= 0 || balance + rest > limit)
    throw coded_error(409, "credit_limit_exceeded", "The customer's credit limit is exceeded.",
                      "customerId");
}

// Used for a first run and for a repeat, so the page reads the same four keys either way; a repeat
// has empty claims and a null table.
Response answer(RouteContext& rc, const json& order, bool duplicate, json claims, json table) {
  return Response::json(
      200, {{"order", records::public_record(collection(rc, "orders"), order, rc.requester())},
            {"duplicate", duplicate},
            {"claims", std::move(claims)},
            {"table", std::move(table)}});
}

Response checkout(RouteContext& rc) {
  // Not used by name below: it works through its lifetime, which lasts until the handler returns
  // or throws and so spans all the writes. It must stay a named local, as a temporary would end on
  // this line.
  access::PaymentRoute paying;
  if (!access::may(rc, "sales.complete_sale"))
    throw coded_error(403, "forbidden", "Completing a sale needs the right sales.complete_sale.");
  api::require_object(rc.body);
  std::string checkout_id = body_text(rc.body, "checkoutId");
  if (!is_generated_id(checkout_id))
    throw coded_error(400, "invalid_request", "15 characters of a-z and 0-9.", "checkoutId");
  // The page picks the id for a new sale too; it becomes the id of the created record.
  std::string order_id = body_text(rc.body, "orderId");
  if (!is_generated_id(order_id))
    throw coded_error(400, "invalid_request", "15 characters of a-z and 0-9.", "orderId");
  const json& sent = member(rc.body, "order");
  if (!sent.is_object()) throw coded_error(400, "invalid_request", "Must be an object.", "order");

  // A repeat of a checkout that went through (its answer lost) moves nothing again.
  if (auto done = stored_checkout(rc, checkout_id))
    return answer(rc, *done, true, json::array(), nullptr);

  const auto& orders_c = collection(rc, "orders");
  auto current = records::find_record(rc.conn, orders_c, order_id);
  // The create flag matters only when the order is not found. An order that exists is updated,
  // with or without it.
  if (!current && !flag(rc.body, "create"))
    throw coded_error(404, "order_not_found", "The order does not exist.", "orderId");
  // Has to stay after the lookup by checkout id: a sale whose answer was lost is already paid, and
  // its repeat would be refused here instead of getting its order back.
  if (current && (text_field(*current, "payment_status") == "paid" ||
                  text_field(*current, "payment_status") == "refunded"))
    throw coded_error(409, "already_paid", "This order is already paid.", "orderId");
  // A sale closed while it still owes is never checked out again.
  if (current) orders::refuse_settled_sale(*current);
  // The sale as it will be stored: the page's figures over what the order already holds.
  json stored_sale = current ? *current : json::object();
  // Whole top-level keys are replaced and nothing is merged deeper, so a sent list of lines takes
  // the place of the stored one.
  for (const auto& [key, value] : sent.items()) stored_sale[key] = value;
  if (!adds_up(stored_sale))
    throw coded_error(409, "total_mismatch",
                      "The total changed: the lines, discount and tax come to another amount.",
                      "total");

  std::string chosen_register = body_text(rc.body, "registerId");
  if (chosen_register.empty())
    throw coded_error(400, "register_required", "Choose a cash register.", "registerId");
  std::vector<cash::Tender> tenders = cash::read_tenders(rc.body, chosen_register);
  cash::check_registers(rc, chosen_register, tenders);

  int64_t tip = cash::amount_cents(member(rc.body, "tip"), "tip");
  int64_t total = cash::amount_cents(member(sent, "total"), "total");
  bool term = flag(rc.body, "term");
  std::string due_date = body_text(rc.body, "dueDate");
  std::string customer_id = body_text(rc.body, "customerId");
  // The account follows the customer the order names, however the page sent it.
  if (customer_id.empty()) customer_id = body_text(sent, "customer_id");
  std::optional<json> customer;
  if (!customer_id.empty()) {
    customer = records::find_record(rc.conn, collection(rc, "customers"), customer_id);
    if (!customer) throw coded_error(400, "customer_not_found", "No such customer.", "customerId");
  }
  // The credit check below dereferences the customer on a term sale, which relies on this refusal.
  if (term && !customer)
    throw coded_error(400, "customer_required", "A term payment needs a customer.", "customerId");
  if (term && due_date.empty())
    throw coded_error(400, "due_date_required", "A term payment needs a due date.", "dueDate");

  // The tip is owed with the order; the stored total is before it. A customer's money above it
  // stays theirs, on their account; anyone else's is change.
  cash::Change change;
  if (!customer) change = cash::give_change(tenders, total + tip);
  int64_t paid = 0;
  for (const auto& t : tenders) paid += t.cents;
  // Negative when a customer pays more than is owed: a total of 50.00 with a tip of 5.00 and 60.00
  // paid gives -5.00, stored as the balance. With 30.00 paid on term, the 25.00 left is what the
  // credit check sees.
  int64_t rest = total + tip - paid;
  if (term) check_credit(*customer, rest);

  json fields = sent;
  // Erased from a copy and then set again where the checkout has a value. A key that stays out,
  // such as the order number, keeps its stored value on an update.
  for (const char* key : kDerived) fields.erase(key);
  fields["tip"] = money::from_cents(tip);
  fields["amount_paid"] = money::from_cents(paid);
  fields["balance"] = money::from_cents(rest);
  fields["payment_status"] = cash::payment_status(paid, total + tip);
  fields["payment_method"] = cash::payment_method(term, tenders);
  fields["is_term_payment"] = term;
  // Written even when empty, so an update clears a due date the order had before.
  fields["due_date"] = term ? json(due_date) : json("");
  // This is what stored_checkout looks for. Without it a repeat would not be recognised.
  fields["checkout_id"] = checkout_id;
  // The register the sale was rung up on: its shift's Z counts a sale that took no tender there.
  fields["register_id"] = chosen_register;
  fields["cash_tendered"] = money::from_cents(change.cash_tendered);
  fields["change_given"] = money::from_cents(change.change);
  // The id that was looked up wins over the one inside the sent order, so the order and the
  // payments name the same customer.
  if (customer) fields["customer_id"] = customer_id;

  auto s = rc.store.schema();
  json order;
  if (current) {
    // A status left out keeps the stored one, so a kitchen state stays while the order is paid.
    order =
        records::update_record(*rc.write, rc.store, *s, orders_c, order_id, fields, rc.requester())
            .record;
  } else {
    // The id was erased with the derived fields, so the checked one is put back.
    fields["id"] = order_id;
    if (text_field(fields, "status").empty()) fields["status"] = "completed";
    // Numbered by the orders' own create hook, inside this write.
    order =
        records::create_record(*rc.write, rc.store, *s, orders_c, fields, rc.requester()).record;
  }
  // Read from the stored record, since a new sale has no number before the create hook has run.
  std::string number = text_field(order, "order_number");

  json claims = claim_promotions(rc, order, member(rc.body, "promotionIds"),
                                 customer ? customer_id : "", body_text(rc.body, "sessionId"));

  const json& texts = member(rc.body, "texts");
  // The customer's record comes first, then the name on the order, then the page's walk-in text,
  // and last the English words.
  std::string customer_name =
      customer ? text_field(*customer, "name") : text_field(order, "customer_name");
  if (customer_name.empty()) customer_name = text_or(texts, "walk_in_customer", "Walk-in Customer");
  std::string author = text_field(rc.auth, "name");
  if (author.empty()) author = text_or(texts, "current_user", "Current User");
  std::string description =
      text_or(texts, "pos_order_desc", "POS Order #{{orderNumber}} - {{customer}} ({{method}})");
  std::string payment_note =
      fill(text_or(texts, "pos_payment_note", "POS Payment for Order #{{orderNumber}}"),
           {{"orderNumber", number.empty() ? order_id : number}});

  // One movement for each tender, on that tender's own register, so a sale split over two tenders
  // shows as two entries under the same order id.
  for (const auto& t : tenders) {
    // A term sale with nothing paid books no movement at all, though the order still names the
    // chosen register.
    if (t.cents <= 0) continue;
    write_money(rc, "cash_transactions",
                {{"register_id", t.register_id},
                 {"type", cash::kIn},
                 {"operation_type", "sale"},
                 {"amount", money::from_cents(t.cents)},
                 {"description", fill(description, {{"orderNumber", number},
                                                    {"customer", customer_name},
                                                    {"method", t.method}})},
                 {"category", "Vente"},
                 {"created_by", author},
                 {"notes", order_id},
                 {"related_order_id", order_id},
                 {"related_payment_id", order_id},
                 {"related_invoice_ref", "ORD-" + number},
                 {"payment_method", t.method},
                 {"is_system_generated", true}},
                "movement_failed");
  }
  // What the customer owes follows from the order and these payments (server/customers/balance.h).
  if (customer) write_sale_payments(rc, tenders, customer_id, order_id, payment_note);
  // A paid order booked its redemption as it turned paid; a sale on account spends its points
  // too.
  loyalty::book_redemption(*rc.write, rc.store, order, text_field(rc.auth, "name"));
  json table = settle_table(rc, order);
  // Read again because `order` dates from before the claims, payments, redemption and table were
  // handled, and the page should get the order as it stands after them.
  return answer(rc, *records::find_record(rc.conn, orders_c, order_id), false, std::move(claims),
                std::move(table));
}

}  // namespace

void add_routes(api::Routes& routes) {
  // The handler dereferences rc.write, so the route has to run in write mode.
  routes.add("POST", "/api/pos/checkout", api::TxMode::Write, checkout);
  add_pay_held_route(routes);
}

}  // namespace qz::pos
