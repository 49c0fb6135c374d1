// A customer's payment, its "payment" cash movement and, when it names an order, that order's
// paid amount and status change together in the route's one transaction: a failed movement
// leaves no payment behind, and a repeated request cannot count the money twice.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/customers/customers.h"
#include "server/db/store.h"
#include "server/orders/orders.h"
#include "server/records/records.h"

namespace qz::customers {

namespace {

using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

void require_right(RouteContext& rc, const char* right) {
  if (access::may(rc, right)) return;
  throw coded_error(403, "forbidden", std::string("This needs the right ") + right + ".");
}

// Accepts 0 up to 10^9 and rounds to whole cents, so 19.999 becomes round(1999.9) / 100 = 20.00.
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

// Finds the movements written for this payment itself, oldest first. An empty list is how save and
// remove recognise a till payment, whose money sits in its sale's movement instead.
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
  // Only an ApiError is rewritten: its status and other data stay, while the code becomes
  // movement_failed and the ledger's message is put under registerId. Other exceptions pass
  // through unchanged.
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

// A till payment has no movement of its own: its money sits in its sale's movement for the
// order, of its method, on its register. Taking the payment back takes that much off it (the
// movement goes when nothing is left), so the register gives up what the payment held.
void release_sale_money(RouteContext& rc, const json& payment) {
  // Callers pass the payment as it was before the edit or delete, since its order, method,
  // register and amount select the movements and the sum to take off.
  std::string order_id = text_field(payment, "order_id");
  int64_t left = money::to_cents(member(payment, "amount")).value_or(0);
  if (order_id.empty() || left <= 0) return;
  // Matches sale movements by order, direction, method and register, with an empty movement method
  // counting as cash. Amounts come back as integer cents, newest movement first, so the latest
  // money is taken off before older money.
  auto st = rc.conn.prepare(
      "SELECT id, CAST(ROUND(amount * 100) AS INTEGER) FROM cash_transactions WHERE "
      "related_order_id = ?1 AND operation_type = 'sale' AND type = ?2 AND COALESCE(NULLIF("
      "payment_method, ''), 'cash') = ?3 AND register_id = ?4 ORDER BY created DESC, id DESC");
  st.bind(1, order_id).bind(2, std::string(cash::kIn));
  st.bind(3, text_field(payment, "method")).bind(4, text_field(payment, "reference"));
  // The rows are all read before the first is changed, so the loop below does not write to a table
  // the query is still walking.
  std::vector<std::pair<std::string, int64_t>> sales;
  while (st.step()) sales.emplace_back(st.text(0), st.integer(1));
  auto s = rc.store.schema();
  const auto& ledger = collection(rc, "cash_transactions");
  for (const auto& [id, cents] : sales) {
    if (left <= 0) break;
    // Takes what this movement can give, at most what is still due. For a payment of 50.00 over
    // movements of 30.00 and 40.00, the first gives 3000 cents and is deleted, then the second
    // gives the remaining 2000 and is cut to 20.00.
    int64_t off = std::min(cents, left);
    left -= off;
    if (off == cents)
      records::delete_record(*rc.write, rc.store, *s, ledger, id, records::server_requester());
    else
      records::update_record(*rc.write, rc.store, *s, ledger, id,
                             {{"amount", money::from_cents(cents - off)}},
                             records::server_requester());
  }
}

// Must run after the payment row is written or deleted, or the order's figures would not reflect
// the change. Null stands for no order named or no figures returned.
json recalc(RouteContext& rc, const std::string& order_id) {
  if (order_id.empty()) return nullptr;
  auto figures = orders::recalc_order_payments(*rc.write, rc.store, order_id);
  return figures ? *figures : json(nullptr);
}

// The payment's own "payment" movement, as written with it.
json own_movement(RouteContext& rc, const json& payment, const std::string& customer_name,
                  const std::string& note) {
  auto s = rc.store.schema();
  // The payment must already be stored, as its id goes into related_payment_id. That link and the
  // operation type are what movements_of searches for when the payment is edited or deleted later.
  return ledger_write([&] {
    return records::create_record(
        *rc.write, rc.store, *s, collection(rc, "cash_transactions"),
        {{"register_id", text_field(payment, "reference")},
         {"type", "encaissement"},
         {"operation_type", "payment"},
         {"amount", member(payment, "amount")},
         {"payment_method", text_field(payment, "method")},
         {"description",
          note.empty() ? "Client Payment (" + customer_name + ")" : "Cust. Payment: " + note},
         {"category", "CASH_IN"},
         {"created_by", author(rc)},
         {"related_payment_id", text_field(payment, "id")},
         {"is_system_generated", true}},
        records::server_requester());
  });
}

// Without an id the request creates a payment, and with one it edits that payment; each needs its
// own right. Both paths write the payment first, then the cash movement, then recalculate the
// order.
Response save(RouteContext& rc) {
  api::require_object(rc.body);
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
  // Written by both a create and an edit, so an edit with an empty orderId detaches the payment
  // from its order. The register is kept in reference, where own_movement and release_sale_money
  // read it back. An edit leaves the customer as it was: customer_id is added only on create.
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
    json movement = own_movement(rc, payment, text_field(*customer, "name"), note);
    json order = recalc(rc, order_id);
    payment = *records::find_record(rc.conn, payments, text_field(payment, "id"));
    return Response::json(200, {{"payment", records::public_record(payments, payment, root)},
                                {"movement", records::public_record(ledger, movement, root)},
                                {"order", order}});
  }

  // Keeps the values from before the update: the old amount, method and register decide what is
  // released, and the old order may need recalculating.
  auto current = records::find_record(rc.conn, payments, id);
  if (!current) throw coded_error(404, "payment_not_found", "The payment does not exist.", "id");
  json payment = records::update_record(*rc.write, rc.store, *s, payments, id, fields, root).record;
  json movement = nullptr;
  auto ids = movements_of(rc, id);
  // A till payment edited gives its sale's movement back what it held and takes a movement of
  // its own for what it holds now.
  if (ids.empty()) {
    // Releases by the old record, not the new values. If a till payment of 50.00 becomes 30.00, up
    // to 50.00 comes off the sale's movements and a new movement of 30.00 is written. An amount of
    // 0 gets no new movement.
    release_sale_money(rc, *current);
    if (money::to_cents(amount).value_or(0) > 0) {
      auto customer = records::find_record(rc.conn, collection(rc, "customers"),
                                           text_field(payment, "customer_id"));
      movement = own_movement(rc, payment, customer ? text_field(*customer, "name") : "", note);
    }
  } else {
    // The existing movement is changed in place and keeps its link to the payment, so the next
    // edit finds it again.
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
  }
  std::string old_order = text_field(*current, "order_id");
  // When the payment moved to another order, the one it left must stop counting it too. An empty
  // old order is passed over inside recalc.
  if (old_order != order_id) recalc(rc, old_order);
  json order = recalc(rc, order_id);
  return Response::json(
      200, {{"payment", records::public_record(payments, payment, root)},
            {"movement",
             movement.is_null() ? json(nullptr) : records::public_record(ledger, movement, root)},
            {"order", order}});
}

Response remove(RouteContext& rc) {
  api::require_object(rc.body);
  require_right(rc, "payments.delete");
  std::string id = body_text(rc.body, "id");
  const auto& payments = collection(rc, "payments");
  auto current = id.empty() ? std::nullopt : records::find_record(rc.conn, payments, id);
  if (!current) throw coded_error(404, "payment_not_found", "The payment does not exist.", "id");
  auto s = rc.store.schema();
  auto root = records::server_requester();
  // Looked up before anything is deleted, since an empty result decides whether money has to come
  // off the sale's movement.
  auto ids = movements_of(rc, id);
  for (const auto& movement : ids)
    records::delete_record(*rc.write, rc.store, *s, collection(rc, "cash_transactions"), movement,
                           root);
  if (ids.empty()) release_sale_money(rc, *current);
  records::delete_record(*rc.write, rc.store, *s, payments, id, root);
  // Runs after the delete so the order no longer counts this payment; the order's id is still at
  // hand in the copy read earlier.
  json order = recalc(rc, text_field(*current, "order_id"));
  return Response::json(200, {{"deleted", id}, {"movements", ids.size()}, {"order", order}});
}

}  // namespace

void add_payment_routes(api::Routes& routes) {
  routes.add("POST", "/api/customers/payments", api::TxMode::Write, save);
  routes.add("POST", "/api/customers/payments/delete", api::TxMode::Write, remove);
}

}  // namespace qz::customers
