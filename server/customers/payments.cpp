// A customer's payment, its "payment" cash movement and, when it names an order, that order's
// paid amount and status change together in the route's one transaction: a failed movement
// leaves no payment behind, and a repeated request cannot count the money twice.
#include <cmath>

#include "server/access/members.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/customers/customers.h"
#include "server/db/store.h"
#include "server/orders/orders.h"
#include "server/orders/route_answers.h"
#include "server/records/records.h"

namespace qz::customers {

namespace {

using access::text_field;
using api::RouteContext;
using http::Response;
using nlohmann::json;
using orders::body_text;

void require_right(RouteContext& rc, const char* right) {
  if (orders::may(rc, right)) return;
  throw coded_error(403, "forbidden", std::string("This needs the right ") + right + ".");
}

json amount_of(const json& body) {
  auto it = body.find("amount");
  if (it == body.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
      it->get<double>() < 0 || it->get<double>() > 1e9)
    throw coded_error(400, "invalid_amount", "The amount must be a number of at least 0.",
                      "amount");
  return std::round(it->get<double>() * 100) / 100;
}

const schema::Collection& collection(RouteContext& rc, const char* name) {
  return records::collection(rc.store, name);
}

std::string author(const RouteContext& rc) {
  std::string name = text_field(rc.auth, "name");
  return name.empty() ? "System" : name;
}

std::vector<std::string> movements_of(RouteContext& rc, const std::string& payment_id) {
  auto st = rc.conn.prepare(
      "SELECT id FROM cash_transactions WHERE related_payment_id = ? AND operation_type = "
      "'payment' ORDER BY created, id");
  st.bind(1, payment_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

// Writes the movement, naming the register at fault when the ledger refuses it.
template <typename Write>
json ledger_write(Write write) {
  try {
    return write().record;
  } catch (const ApiError& e) {
    json data = e.data;
    data["error"] = data["code"] = "movement_failed";
    data["registerId"] = field_error("movement_failed", e.what());
    throw ApiError(e.status, std::string("The cash movement could not be written: ") + e.what(),
                   data);
  }
}

int64_t cents_of(const json& amount) { return cash::to_cents(amount).value_or(0); }

json recalc(RouteContext& rc, const std::string& order_id) {
  if (order_id.empty()) return nullptr;
  auto figures = orders::recalc_order_payments(*rc.write, rc.store, order_id);
  return figures ? *figures : json(nullptr);
}

// Whether the customer's payment moves what they owe: one that names no order, or one on a term
// sale of theirs, whose rest is on the account. A payment on another order pays that order
// alone.
bool moves_account(RouteContext& rc, const std::string& customer_id, const std::string& order_id) {
  if (order_id.empty()) return true;
  auto order = records::find_record(rc.conn, collection(rc, "orders"), order_id);
  return order && text_field(*order, "customer_id") == customer_id && orders::on_account(*order);
}

Response save(RouteContext& rc) {
  orders::require_object(rc.body);
  std::string id = body_text(rc.body, "id");
  require_right(rc, id.empty() ? "payments.apply" : "payments.edit");
  json amount = amount_of(rc.body);
  std::string method = body_text(rc.body, "method");
  if (method != "cash" && method != "card" && method != "ewallet")
    throw coded_error(400, "invalid_method", "The method must be cash, card or ewallet.", "method");
  std::string register_id = body_text(rc.body, "registerId");
  if (register_id.empty())
    throw coded_error(400, "invalid_request", "Choose a cash register.", "registerId");
  std::string note = body_text(rc.body, "note");
  std::string order_id = body_text(rc.body, "orderId");

  auto s = rc.store.schema();
  const auto& payments = collection(rc, "payments");
  const auto& ledger = collection(rc, "cash_transactions");
  auto root = records::server_requester();
  json fields = {{"amount", amount},
                 {"method", method},
                 {"notes", note},
                 {"order_id", order_id},
                 {"reference", register_id}};

  if (id.empty()) {
    std::string customer_id = body_text(rc.body, "customerId");
    auto customer = customer_id.empty()
                        ? std::nullopt
                        : records::find_record(rc.conn, collection(rc, "customers"), customer_id);
    if (!customer) throw coded_error(400, "customer_not_found", "No such customer.", "customerId");
    fields["customer_id"] = customer_id;
    fields["status"] = "completed";
    json payment = records::create_record(*rc.write, rc.store, *s, payments, fields, root).record;
    std::string name = text_field(*customer, "name");
    json movement = ledger_write([&] {
      return records::create_record(*rc.write, rc.store, *s, ledger,
                                    {{"register_id", register_id},
                                     {"type", "encaissement"},
                                     {"operation_type", "payment"},
                                     {"amount", amount},
                                     {"payment_method", method},
                                     {"description", note.empty() ? "Client Payment (" + name + ")"
                                                                  : "Cust. Payment: " + note},
                                     {"category", "CASH_IN"},
                                     {"created_by", author(rc)},
                                     {"related_payment_id", text_field(payment, "id")},
                                     {"is_system_generated", true}},
                                    root);
    });
    json order = recalc(rc, order_id);
    if (moves_account(rc, customer_id, order_id))
      move_balance(*rc.write, rc.store, customer_id, -cents_of(amount));
    payment = *records::find_record(rc.conn, payments, text_field(payment, "id"));
    return Response::json(200, {{"payment", records::public_record(payments, payment, root)},
                                {"movement", records::public_record(ledger, movement, root)},
                                {"order", order}});
  }

  auto current = records::find_record(rc.conn, payments, id);
  if (!current) throw coded_error(404, "payment_not_found", "The payment does not exist.", "id");
  json payment = records::update_record(*rc.write, rc.store, *s, payments, id, fields, root).record;
  json movement = nullptr;
  // A till payment has its sale's movement instead; only a payment's own movement follows it.
  if (auto ids = movements_of(rc, id); !ids.empty())
    movement = ledger_write([&] {
      return records::update_record(
          *rc.write, rc.store, *s, ledger, ids.front(),
          {{"register_id", register_id},
           {"type", "encaissement"},
           {"amount", amount},
           {"payment_method", method},
           {"description", note.empty() ? "Manual Payment Update" : "Update: " + note}},
          root);
    });
  std::string old_order = text_field(*current, "order_id");
  if (old_order != order_id) recalc(rc, old_order);
  json order = recalc(rc, order_id);
  // What the customer owes follows the amount taken, where the old and the new payment count.
  std::string customer_id = text_field(*current, "customer_id");
  int64_t change =
      (moves_account(rc, customer_id, order_id) ? cents_of(amount) : 0) -
      (moves_account(rc, customer_id, old_order) ? cents_of(member(*current, "amount")) : 0);
  if (change != 0) move_balance(*rc.write, rc.store, customer_id, -change);
  return Response::json(
      200, {{"payment", records::public_record(payments, payment, root)},
            {"movement",
             movement.is_null() ? json(nullptr) : records::public_record(ledger, movement, root)},
            {"order", order}});
}

Response remove(RouteContext& rc) {
  orders::require_object(rc.body);
  require_right(rc, "payments.delete");
  std::string id = body_text(rc.body, "id");
  const auto& payments = collection(rc, "payments");
  auto current = id.empty() ? std::nullopt : records::find_record(rc.conn, payments, id);
  if (!current) throw coded_error(404, "payment_not_found", "The payment does not exist.", "id");
  auto s = rc.store.schema();
  auto root = records::server_requester();
  auto ids = movements_of(rc, id);
  for (const auto& movement : ids)
    records::delete_record(*rc.write, rc.store, *s, collection(rc, "cash_transactions"), movement,
                           root);
  records::delete_record(*rc.write, rc.store, *s, payments, id, root);
  json order = recalc(rc, text_field(*current, "order_id"));
  // The money no longer taken is owed again.
  std::string customer_id = text_field(*current, "customer_id");
  if (moves_account(rc, customer_id, text_field(*current, "order_id")))
    move_balance(*rc.write, rc.store, customer_id, cents_of(member(*current, "amount")));
  return Response::json(200, {{"deleted", id}, {"movements", ids.size()}, {"order", order}});
}

}  // namespace

void add_payment_routes(api::Routes& routes) {
  routes.add("POST", "/api/customers/payments", api::TxMode::Write, save);
  routes.add("POST", "/api/customers/payments/delete", api::TxMode::Write, remove);
}

}  // namespace qz::customers
