// An order's cash: its movements go with it when it is deleted or cancelled, and follow its total
// when it is edited. Each movement is written through the records layer as the server, so the
// ledger's own hooks move the registers in the same transaction.
#include <algorithm>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/core/clock.h"
#include "server/orders/orders.h"
#include "server/records/records.h"

namespace qz::orders {

using access::may;
using api::cents;
using api::number_field;
using api::refusal;

namespace {

using api::RouteContext;
using api::text_field;
using api::TxMode;
using http::Response;
using nlohmann::json;

// Holds a copy of the row's values, so callers delete or update the table only after the read in
// movements_of has ended.
struct Movement {
  std::string id;
  double amount;
  std::string description;
};

// Oldest first.
std::vector<Movement> movements_of(db::Connection& conn, const db::Store& store,
                                   const std::string& order_id) {
  std::vector<Movement> out;
  // A schema without cash_transactions gives an empty list. Callers dereference that collection
  // only when rows came back, so this check covers their lookups as well.
  if (!store.schema()->find("cash_transactions")) return out;
  // rowid settles ties between rows created at the same moment. The order must be stable because
  // follow_total adjusts the first row and keeps the rest.
  auto st = conn.prepare(
      "SELECT id, amount, description FROM cash_transactions WHERE related_order_id = ? ORDER BY "
      "created, rowid");
  st.bind(1, order_id);
  while (st.step()) out.push_back({st.text(0), st.real(1), st.text(2)});
  return out;
}

// Deletes the movements one by one through the records layer, not with a single SQL DELETE,
// because the register hooks run per record. Returns how many there were, zero included.
std::size_t remove_movements(db::WriteContext& ctx, const db::Store& store,
                             const std::string& order_id) {
  auto found = movements_of(ctx.conn, store, order_id);
  auto s = store.schema();
  for (const auto& m : found)
    records::delete_record(ctx, store, *s, *s->find("cash_transactions"), m.id,
                           records::server_requester());
  return found.size();
}

void remove_payments(db::WriteContext& ctx, const db::Store& store, const std::string& order_id) {
  auto s = store.schema();
  const schema::Collection* payments = s->find("payments");
  if (!payments) return;
  // The ids are read to the end before the first delete, so the query never walks rows that are
  // being removed.
  std::vector<std::string> ids;
  auto st = ctx.conn.prepare("SELECT id FROM payments WHERE order_id = ?");
  st.bind(1, order_id);
  while (st.step()) ids.push_back(st.text(0));
  // Deleted as the server: the payments hook refuses a member's own delete, even when that member
  // may delete the order.
  for (const auto& id : ids)
    records::delete_record(ctx, store, *s, *payments, id, records::server_requester());
}

// A missing id and an unknown order both give nullopt, so the routes test the id first to answer
// 400 for the one and 404 for the other.
std::optional<json> order_of(RouteContext& rc) {
  std::string id = rc.body.is_object() ? text_field(rc.body, "orderId") : "";
  if (id.empty()) return std::nullopt;
  return records::find_record(rc.conn, *rc.store.schema()->find("orders"), id);
}

// The held-order recovery cancels orders left unpaid: it may take their cash back too.
bool recovered_cancel(RouteContext& rc, const json& order) {
  // Only "paid" is ruled out, so a part-paid order still counts as recoverable. A missing
  // is_term_payment reads as false.
  return text_field(order, "payment_status") != "paid" &&
         order.value("is_term_payment", json(false)) != json(true) &&
         may(rc, "orders.recover_held");
}

Response remove_route(RouteContext& rc) {
  // The first of two checks: either right gets past here, before the order is known. Once it is
  // loaded, a member with only orders.recover_held is held to the orders recovered_cancel accepts.
  if (!may(rc, "orders.cancel") && !may(rc, "orders.recover_held"))
    return refusal(403, "forbidden", "Removing an order's cash needs orders.cancel.");
  if (!rc.body.is_object() || text_field(rc.body, "orderId").empty())
    return refusal(400, "invalid_request", "orderId is missing.");
  auto order = order_of(rc);
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  // Tested on the stored order, not on the body, so the cancellation must be saved before this
  // route is called.
  if (text_field(*order, "status") != "cancelled")
    return refusal(409, "order_not_cancelled", "Only a cancelled order's cash is removed.");
  if (!may(rc, "orders.cancel") && !recovered_cancel(rc, *order))
    return refusal(403, "forbidden", "Removing an order's cash needs orders.cancel.");
  // A repeated call finds no movements left and answers removed 0, not an error.
  std::size_t removed = remove_movements(*rc.write, rc.store, text_field(*order, "id"));
  return Response::json(200, {{"removed", removed}});
}

Response follow_total(RouteContext& rc) {
  if (!may(rc, "orders.edit"))
    return refusal(403, "forbidden", "Following an order's total needs orders.edit.");
  if (!rc.body.is_object() || text_field(rc.body, "orderId").empty())
    return refusal(400, "invalid_request", "orderId is missing.");
  // value() returns a copy, which the const reference keeps alive. A missing total becomes null
  // and fails the number test below.
  const json& total = rc.body.value("total", json());
  if (!total.is_number() || total.get<double>() < 0)
    return refusal(400, "invalid_total", "total must be a number of at least 0.");
  auto order = order_of(rc);
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  // Money taken stays as taken: an edit of a paid or part-paid order changes what it owes, and
  // the drawer moves only through the payment edit or the refund.
  std::string payment = text_field(*order, "payment_status");
  // amount_paid is tested besides the status, so an order with money against it is left alone even
  // if its status is empty or unpaid.
  if (payment == "paid" || payment == "partial" || payment == "refunded" ||
      cents(number_field(*order, "amount_paid")) != 0)
    return Response::json(200, {{"updated", false}});
  auto found = movements_of(rc.conn, rc.store, text_field(*order, "id"));
  if (found.empty()) return Response::json(200, {{"updated", false}});
  double others = 0;
  // Starts at 1 because the first movement is the one being recomputed.
  for (std::size_t i = 1; i < found.size(); ++i) others += found[i].amount;
  // The other tenders keep their amounts; the first takes what is left, never below zero.
  double amount = std::max(0.0, cents(total.get<double>() - others));
  auto s = rc.store.schema();
  // The description records when the edit moved it, which the cash screen marks "Edited".
  const std::string description = found[0].description + " [UPDATED ON: " + now_iso() + "]";
  // Only the oldest movement is written. Its text already holds any earlier stamp, so each call
  // adds one more.
  records::update_record(*rc.write, rc.store, *s, *s->find("cash_transactions"), found[0].id,
                         {{"amount", amount}, {"description", description}},
                         records::server_requester());
  return Response::json(200, {{"updated", true}, {"movementId", found[0].id}, {"amount", amount}});
}

}  // namespace

// Compares digits only, so spaces, dashes and a plus sign do not matter. Text without a digit
// matches nothing, not even itself.
bool phones_match(const std::string& a, const std::string& b) {
  auto digits = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c >= '0' && c <= '9') out.push_back(c);
    return out;
  };
  std::string x = digits(a), y = digits(b);
  if (x.empty() || y.empty()) return false;
  // The last nine digits decide, which drops a country code or leading zero: +40 712 345 678 and
  // 0712 345 678 both end in 712345678. If either number is shorter than nine digits, all digits
  // must be equal.
  if (x.size() >= 9 && y.size() >= 9) return x.substr(x.size() - 9) == y.substr(y.size() - 9);
  return x == y;
}

namespace {

// Links a customer to the order named in the body and to guest orders with a matching phone. Both
// parts are optional; with neither, the answer is adopted 0.
Response adopt_guest_orders(RouteContext& rc) {
  if (!may(rc, "customers.create") && !may(rc, "customers.edit"))
    return refusal(403, "forbidden", "Linking orders needs customers.create or customers.edit.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string customer_id = text_field(rc.body, "customer_id");
  if (customer_id.empty()) return refusal(400, "invalid_request", "customer_id is missing.");
  auto s = rc.store.schema();
  const schema::Collection* customers = s->find("customers");
  if (!customers || !records::find_record(rc.conn, *customers, customer_id))
    return refusal(404, "customer_not_found", "The customer does not exist.");
  std::string phone = text_field(rc.body, "phone");
  std::string named = text_field(rc.body, "order_id");

  std::vector<std::string> ids;
  // The named order, unless it belongs to another customer.
  if (!named.empty()) {
    auto st = rc.conn.prepare("SELECT customer_id FROM orders WHERE id = ?");
    st.bind(1, named);
    // An unknown order or another customer's is passed over without an error, and the phone search
    // still runs.
    if (st.step() && (st.text(0).empty() || st.text(0) == customer_id)) ids.push_back(named);
  }
  if (!phone.empty()) {
    auto st = rc.conn.prepare(
        "SELECT id, customer_phone FROM orders WHERE customer_id = '' AND customer_phone != ''");
    // The named order is skipped here, since a guest order that also matches by phone would
    // otherwise be listed and counted twice.
    while (st.step())
      if (st.text(0) != named && phones_match(phone, st.text(1))) ids.push_back(st.text(0));
  }
  std::size_t adopted = 0;
  // Updates start only after the search has finished, because setting customer_id changes which
  // rows that search selects.
  for (const auto& id : ids) {
    auto current = records::find_record(rc.conn, *s->find("orders"), id);
    if (!current) continue;
    // An order already linked to this customer is not written again but still counts, so adopted
    // is the number of orders linked, not of rows changed.
    if (text_field(*current, "customer_id") != customer_id) {
      records::update_record(*rc.write, rc.store, *s, *s->find("orders"), id,
                             {{"customer_id", customer_id}}, records::server_requester());
    }
    ++adopted;
  }
  return Response::json(200, {{"adopted", adopted}});
}

}  // namespace

// The routes are registered as TxMode::Write because their handlers dereference rc.write.
void add_cash_routes(api::Routes& routes) {
  routes.add("POST", "/api/cash/order-movements/remove", TxMode::Write, remove_route);
  routes.add("POST", "/api/cash/order-movements/follow-total", TxMode::Write, follow_total);
  routes.add("POST", "/api/customers/adopt-guest-orders", TxMode::Write, adopt_guest_orders);
}

void add_cash_hooks(db::Hooks& hooks) {
  // Deleting an order takes its movements with it, the registers restored as they go, and its
  // payments, which members never delete themselves.
  hooks.on("orders", db::HookEvent::BeforeDelete, [](db::HookContext& hc) {
    std::string id = text_field(hc.record, "id");
    // Uses the hook's own write context, so the movements and payments go in the same transaction
    // as the order.
    remove_movements(hc.ctx, *hc.store, id);
    remove_payments(hc.ctx, *hc.store, id);
  });
}

}  // namespace qz::orders
