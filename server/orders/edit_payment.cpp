// An order's payment replaced as a whole, and its unpaid rest settled in cash. The order's
// payments, its sale movements (through the ledger, so the registers follow), its payment fields
// and its customer's account change together in one transaction, with a `payment_edited` entry.
#include <vector>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/cash/ledger.h"
#include "server/core/clock.h"
#include "server/core/money.h"
#include "server/customers/balance.h"
#include "server/orders/desk_routes.h"
#include "server/orders/order_audit.h"
#include "server/orders/orders.h"
#include "server/records/records.h"

namespace qz::orders {

using access::may;
using access::signed_in;
using api::body_text;
using api::refusal;

namespace {

using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// Limits each amount, not their sum; an int64_t has room for about 92 million amounts of this
// size.
constexpr int64_t kMaxCents = 100000000000;  // 10^9 in major units

// One part of the new payment: how it was paid, how much, and the register that takes the money.
struct Tender {
  std::string method;
  int64_t cents = 0;
  std::string register_id;
};

// Text such as "12" is refused rather than converted. `field` names the request field at fault in
// the error.
int64_t amount_cents(const json& value, const char* field) {
  auto c = value.is_null() || value.is_number() ? money::to_cents(value) : std::nullopt;
  if (!c || *c < 0 || *c > kMaxCents)
    throw coded_error(400, "invalid_amount", "An amount must be a number of at least 0.", field);
  return *c;
}

// edit_payment asks this on the reader and apply_edit asks again inside the write job, because the
// order can be cancelled or refunded in between.
bool not_editable(const json& order) {
  std::string status = text_field(order, "status");
  return status == "cancelled" || status == "refunded" ||
         text_field(order, "payment_status") == "refunded";
}

// With 5500 cents due, 5500 or more is "paid", 3000 is "partial" and 0 is "unpaid". An order with
// nothing due is "paid" even when no money came in.
std::string payment_status(int64_t paid, int64_t due) {
  return paid >= due ? "paid" : paid > 0 ? "partial" : "unpaid";
}

// A missing or null list gives no tenders, which apply_edit takes as removing all the order's
// payments. Any other value that is not a list of objects is refused.
std::vector<Tender> read_tenders(const json& body) {
  auto it = body.find("payments");
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "payments");
  std::vector<Tender> out;
  for (const json& item : *it) {
    if (!item.is_object())
      throw coded_error(400, "invalid_request", "Must be a list of tenders.", "payments");
    // The amount is checked before the entry can be skipped, so a negative amount is refused even
    // on a "term" entry.
    Tender t{body_text(item, "method"), amount_cents(item.value("amount", json()), "payments"),
             body_text(item, "registerId")};
    if (t.method.empty()) t.method = "cash";
    // Only tenders of money: a term's unpaid rest is owed, not paid.
    if (t.cents <= 0 || t.method == "term") continue;
    // Comes after the skip, so entries of zero and "term" entries need no register.
    if (t.register_id.empty())
      throw coded_error(400, "register_required", "Each tender needs a cash register.", "payments");
    out.push_back(std::move(t));
  }
  return out;
}

// Keeps a copy of the whole record, since the audit entry lists the old payments after their rows
// have been deleted.
struct OldPayment {
  std::string id;
  std::string customer_id;
  int64_t cents;
  json record;
};

std::vector<OldPayment> payments_of(db::Connection& conn, const db::Store& store,
                                    const std::string& order_id) {
  std::vector<OldPayment> out;
  auto st = conn.prepare("SELECT id FROM payments WHERE order_id = ? ORDER BY created, id");
  st.bind(1, order_id);
  // All ids are collected before any record is loaded, so the query has run to its end when the
  // lookups start on the same connection.
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  for (const auto& id : ids) {
    auto record = records::find_record(conn, collection(store, "payments"), id);
    if (!record) continue;
    out.push_back({id, text_field(*record, "customer_id"), cents_of(*record, "amount"), *record});
  }
  return out;
}

// The order's sale movements and the movements of its payments, with their registers.
std::vector<json> order_movements(db::Connection& conn, const db::Store& store,
                                  const std::string& order_id,
                                  const std::vector<OldPayment>& payments) {
  // The two queries ask for different operation types, and each payment id is queried once, so no
  // movement is listed, and later reversed, twice.
  std::vector<std::string> ids;
  auto st = conn.prepare(
      "SELECT id FROM cash_transactions WHERE related_order_id = ? AND operation_type = 'sale' "
      "ORDER BY created, rowid");
  st.bind(1, order_id);
  while (st.step()) ids.push_back(st.text(0));
  for (const auto& p : payments) {
    // Finds money booked against one of these payments under another order id, which the first
    // query cannot reach.
    auto q = conn.prepare(
        "SELECT id FROM cash_transactions WHERE related_payment_id = ? AND operation_type = "
        "'payment' AND related_order_id != ?");
    q.bind(1, p.id);
    q.bind(2, order_id);
    while (q.step()) ids.push_back(q.text(0));
  }
  std::vector<json> out;
  for (const auto& id : ids)
    if (auto m = records::find_record(conn, collection(store, "cash_transactions"), id))
      out.push_back(*m);
  return out;
}

// Keeps one entry per register, in whole cents so that sums stay exact. Taking back 40.00 from a
// register and then booking 25.00 there gives -4000, then -1500.
void add_register_change(json& changes, const std::string& register_id, int64_t cents) {
  for (json& c : changes)
    if (c["registerId"] == register_id) {
      c["cents"] = c["cents"].get<int64_t>() + cents;
      return;
    }
  changes.push_back({{"registerId", register_id}, {"cents", cents}});
}

// Amounts leave cents only here, after all the adding. A register whose old and new money cancel
// out, such as 40.00 replaced by 40.00, is left out.
json register_change_list(const json& changes) {
  json out = json::array();
  for (const json& c : changes)
    if (c["cents"].get<int64_t>() != 0)
      out.push_back({{"registerId", c["registerId"]},
                     {"amount", money::from_cents(c["cents"].get<int64_t>())}});
  return out;
}

// The register is read from `reference`, the field where both routes here store the register id of
// a payment.
json public_payments(const std::vector<OldPayment>& payments) {
  json out = json::array();
  for (const auto& p : payments)
    out.push_back({{"id", p.id},
                   {"method", text_field(p.record, "method")},
                   {"amount", money::from_cents(p.cents)},
                   {"registerId", text_field(p.record, "reference")}});
  return out;
}

// The request as edit_payment has parsed it, handed to apply_edit. `expected_paid` is the paid
// amount the caller last saw, and `recovery` is set from the run check, not taken directly from
// the body.
struct EditRequest {
  std::string order_id;
  std::vector<Tender> tenders;
  int64_t tip = 0;
  bool term = false;
  std::string due_date;
  int64_t expected_paid = 0;
  bool recovery = false;
};

// Sends the stored amount along, so the caller can see what the order holds now.
Response stale(int64_t current) {
  return Response::json(409, {{"error", "stale_order"},
                              {"message", "The order's payment changed meanwhile."},
                              {"currentAmountPaid", money::from_cents(current)}});
}

// Runs inside the write job of write_or_refuse. The order is read and checked again here because
// it may have changed since edit_payment looked at it. The old movements and payments are then
// removed, the new ones created, the order updated and the audit entry written; a refusal or error
// at any step undoes them all.
Response apply_edit(db::WriteContext& ctx, const db::Store& store, const json& auth,
                    const std::string& author, const EditRequest& req) {
  auto s = store.schema();
  const auto& orders = collection(store, "orders");
  auto order = records::find_record(ctx.conn, orders, req.order_id);
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  if (not_editable(*order))
    return refusal(409, "not_editable", "This order can no longer be edited.");
  int64_t stored_paid = cents_of(*order, "amount_paid");
  // Guards against two edits overlapping. If the caller saw 20.00 and another terminal has since
  // brought the order to 50.00, 5000 differs from 2000 and the edit is refused instead of
  // replacing money the caller never saw.
  if (stored_paid != req.expected_paid) return stale(stored_paid);
  const auto& registers = collection(store, "cash_registers");
  for (const auto& t : req.tenders)
    if (!records::find_record(ctx.conn, registers, t.register_id))
      return refusal(400, "register_not_found", "No such cash register.");
  std::string customer_id = text_field(*order, "customer_id");
  if (req.term && customer_id.empty())
    return refusal(400, "customer_required", "A term payment needs a customer.");
  if (req.term && req.due_date.empty())
    return refusal(400, "due_date_required", "A term payment needs a due date.");

  RouteAudit audited;
  // Must be read before the first row changes. The same figure is read again after the order
  // update, and the difference becomes the customer's balance change in the audit entry.
  int64_t owed_before = customers::stored_cents(ctx.conn, customer_id);
  std::string number = text_field(*order, "order_number");
  auto old_payments = payments_of(ctx.conn, store, req.order_id);
  json changes = json::array();
  // Reversed first, so the registers never count the old and the new money together.
  for (const json& m : order_movements(ctx.conn, store, req.order_id, old_payments)) {
    auto effect = cash::effects(m);
    // Deleting a movement undoes its effect, hence the minus sign: one that added 40.00 to a
    // register is noted as -4000. A single movement may have effects on several registers.
    for (const auto& e : effect) add_register_change(changes, e.register_id, -e.balance);
    records::delete_record(ctx, store, *s, collection(store, "cash_transactions"),
                           text_field(m, "id"), records::server_requester());
  }
  // The payments go only after order_movements has used their ids to find the linked movements.
  for (const auto& p : old_payments) {
    records::delete_record(ctx, store, *s, collection(store, "payments"), p.id,
                           records::server_requester());
  }

  std::string customer_name = text_field(*order, "customer_name");
  // Used only in the text of the movements; the order's own field stays as it is.
  if (customer_name.empty()) customer_name = "Walk-in Customer";
  int64_t paid = 0;
  json after_payments = json::array();
  // Each tender becomes two rows, a payment and a cash movement into its register, while `paid`
  // and `changes` gather the totals for the order and the audit entry.
  for (const auto& t : req.tenders) {
    paid += t.cents;
    auto payment = records::create_record(ctx, store, *s, collection(store, "payments"),
                                          {{"customer_id", customer_id},
                                           {"order_id", req.order_id},
                                           {"amount", money::from_cents(t.cents)},
                                           {"method", t.method},
                                           {"status", "completed"},
                                           {"notes", "Payment for Order #" + number},
                                           {"reference", t.register_id}},
                                          records::server_requester())
                       .record;
    after_payments.push_back({{"id", text_field(payment, "id")},
                              {"method", t.method},
                              {"amount", money::from_cents(t.cents)},
                              {"registerId", t.register_id}});
    // The order id in `related_order_id`, together with the type "sale", is what lets
    // order_movements find this row at the next edit. Without them the old money would stay in the
    // register beside the new.
    records::create_record(
        ctx, store, *s, collection(store, "cash_transactions"),
        {{"register_id", t.register_id},
         {"type", cash::kIn},
         {"operation_type", "sale"},
         {"amount", money::from_cents(t.cents)},
         {"description", "POS Order #" + number + " - " + customer_name + " (" + t.method + ")"},
         {"category", "Vente"},
         {"created_by", author},
         {"notes", req.order_id},
         {"related_order_id", req.order_id},
         {"related_payment_id", req.order_id},
         {"related_invoice_ref", "ORD-" + number},
         {"payment_method", t.method},
         {"is_system_generated", true}},
        records::server_requester());
    add_register_change(changes, t.register_id, t.cents);
  }

  int64_t total = cents_of(*order, "total");
  // Uses the tip from the request, not the stored one. A total of 50.00 with a tip of 5.00 makes
  // 55.00 due, so 30.00 paid leaves a balance of 25.00 and the status "partial"; 60.00 paid gives
  // "paid" with a balance of -5.00.
  int64_t due = total + req.tip;
  std::string status = payment_status(paid, due);
  // Term wins over any tenders. Two or more tenders read "Split" even when both are cash, a single
  // one gives its own method, and with none the order keeps the method it had.
  std::string method = req.term                  ? "term"
                       : req.tenders.size() > 1  ? "Split"
                       : req.tenders.size() == 1 ? req.tenders.front().method
                                                 : text_field(*order, "payment_method");
  // Writes the whole payment state in one update. The due date is emptied for an edit that is not
  // on term, so an earlier term's date does not linger.
  auto after = records::update_record(ctx, store, *s, orders, req.order_id,
                                      {{"amount_paid", money::from_cents(paid)},
                                       {"balance", money::from_cents(due - paid)},
                                       {"payment_status", status},
                                       {"payment_method", method},
                                       {"tip", money::from_cents(req.tip)},
                                       {"is_term_payment", req.term},
                                       {"due_date", req.term ? req.due_date : ""},
                                       {"is_edited", true},
                                       {"last_edited_at", now_datetime()},
                                       {"last_edited_by", author}},
                                      records::server_requester())
                   .record;

  // The account follows the order in its hooks (server/customers/balance.h).
  int64_t account_change = customers::stored_cents(ctx.conn, customer_id) - owed_before;

  // `order` still holds the record as read before the update and `after` the one returned by it,
  // which gives the entry both sides. It is written in the same job, so the entry and the changes
  // stand or fall together.
  AuditEntry e;
  e.order_id = req.order_id;
  e.order_number = number;
  e.action_type = "payment_edited";
  e.summary = (req.recovery ? "Payment recorded by held-order recovery: " : "Payment edited: ") +
              money::from_cents(stored_paid).dump() + " -> " + money::from_cents(paid).dump() +
              " (" + status + ")";
  // The change in money taken: going from 2000 to 3500 cents gives 15.0, and lowering a payment
  // gives a negative figure.
  e.financial_delta = static_cast<double>(paid - stored_paid) / 100;
  e.before = audit_snapshot(*order);
  e.snapshot = audit_snapshot(after);
  e.customer_balance_change = static_cast<double>(account_change) / 100;
  e.payment_before = public_payments(old_payments);
  e.payment_after = after_payments;
  e.register_changes = register_change_list(changes);
  e.metadata = {{"isTerm", req.term}, {"dueDate", req.due_date}, {"recovery", req.recovery}};
  write_audit(ctx, store, auth, e);
  return Response::json(200, {{"paymentStatus", status},
                              {"amountPaid", money::from_cents(paid)},
                              {"balance", money::from_cents(due - paid)}});
}

// Parses the request and decides on the reader whether the caller may make this edit, so most
// refusals never open a write job. The change itself is left to apply_edit.
Response edit_payment(RouteContext& rc) {
  if (!signed_in(rc)) return refusal(403, "forbidden", "Sign in first.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  EditRequest req;
  req.order_id = body_text(rc.body, "orderId");
  if (req.order_id.empty()) return refusal(400, "invalid_request", "orderId is missing.");
  req.tenders = read_tenders(rc.body);
  req.tip = amount_cents(rc.body.value("tip", json()), "tip");
  // Only the JSON value true counts; 1 or the text "true" leaves the edit off term.
  req.term = rc.body.value("isTerm", json(false)) == json(true);
  // Keeps the first ten characters, which cuts the time off a timestamp that starts with
  // YYYY-MM-DD.
  req.due_date = body_text(rc.body, "dueDate").substr(0, 10);
  req.expected_paid =
      amount_cents(rc.body.value("expectedAmountPaid", json()), "expectedAmountPaid");
  std::string pin = body_text(rc.body, "pin");
  std::string token = body_text(rc.body, "runToken");

  auto order = records::find_record(rc.conn, collection(rc.store, "orders"), req.order_id);
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  int64_t stored_paid = cents_of(*order, "amount_paid");
  // A recovery run started with the PIN stands in for the payment rights and the PIN.
  req.recovery = !token.empty() && may(rc, "orders.recover_held") &&
                 open_recovery_run(rc.conn, text_field(rc.auth, "id"), token);
  // A recovery run skips only this block. apply_edit still tests its order for being editable and
  // for the expected amount.
  if (!req.recovery) {
    // The stored amount picks the right: replacing money already taken needs payments.edit, and
    // recording the first money needs payments.apply.
    const char* right = stored_paid > 0 ? "payments.edit" : "payments.apply";
    if (!may(rc, right))
      return refusal(403, "forbidden", std::string("This needs the right ") + right + ".");
    if (not_editable(*order))
      return refusal(409, "not_editable", "This order can no longer be edited.");
    // Tested before the PIN, so an outdated edit is answered without a PIN check.
    if (stored_paid != req.expected_paid) return stale(stored_paid);
    // Changing money already taken needs the PIN; a first payment does not.
    if (stored_paid > 0 && !rc.superuser())
      if (auto refused = refuse_pin(rc, pin, "pin_not_set")) return *refused;
  }
  json auth = rc.auth;
  std::string author = caller_name(rc, "System");
  // The lambda can hold references to these locals because write_or_refuse returns only after the
  // job has run.
  return write_or_refuse(rc.store, [&](db::WriteContext& ctx) {
    return apply_edit(ctx, rc.store, auth, author, req);
  });
}

// The first active register, else the first one.
std::string default_register(db::Connection& conn) {
  // Active registers sort first and the oldest leads within each group. With no register at all
  // the result is empty, which settle_balance answers with register_required.
  auto st =
      conn.prepare("SELECT id FROM cash_registers ORDER BY is_active DESC, created, rowid LIMIT 1");
  return st.step() ? st.text(0) : "";
}

// Collects whatever is still unpaid and completes the order, inside the write transaction that the
// route itself is given. Every refusal here comes before the first write, an order to keep when
// adding checks.
Response settle_balance(RouteContext& rc) {
  if (!may(rc, "payments.apply"))
    return refusal(403, "forbidden", "Settling an order needs the right payments.apply.");
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string order_id = body_text(rc.body, "orderId");
  if (order_id.empty()) return refusal(400, "invalid_request", "orderId is missing.");
  std::string register_id = body_text(rc.body, "registerId");
  if (register_id.empty()) register_id = default_register(rc.conn);
  if (register_id.empty())
    return refusal(400, "register_required",
                   "No active cash register found. Please open a register first.");
  std::string fallback_method = body_text(rc.body, "defaultPaymentMethod");

  auto s = rc.store.schema();
  const auto& orders = collection(rc.store, "orders");
  auto order = records::find_record(rc.conn, orders, order_id);
  if (!order) return refusal(404, "order_not_found", "The order does not exist.");
  if (not_editable(*order))
    return refusal(409, "not_editable", "This order can no longer be edited.");
  // Covers the register named in the request, which has not been looked up until now.
  if (!records::find_record(rc.conn, collection(rc.store, "cash_registers"), register_id))
    return refusal(400, "register_not_found", "No such cash register.");

  RouteAudit audited;
  std::string number = text_field(*order, "order_number");
  int64_t due = cents_of(*order, "total") + cents_of(*order, "tip");
  int64_t paid = cents_of(*order, "amount_paid");
  // Zero or negative when the order is already paid or overpaid. No money is booked then, but the
  // order is still completed and the audit entry written.
  int64_t rest = due - paid;
  std::string method = text_field(*order, "payment_method");
  // The order's own method comes first, then the request's default, then cash.
  if (method.empty()) method = fallback_method;
  if (method.empty()) method = "cash";
  std::string customer_id = text_field(*order, "customer_id");
  json payment_after = json::array();
  json register_changes = json::array();
  int64_t account_change = 0;
  int64_t owed_before = customers::stored_cents(rc.conn, customer_id);
  // For 55.00 due and 30.00 paid, one movement of 25.00 goes into the register. Earlier movements
  // and payments stay, unlike in apply_edit, which replaces them.
  if (rest > 0) {
    records::create_record(*rc.write, rc.store, *s, collection(rc.store, "cash_transactions"),
                           {{"register_id", register_id},
                            {"type", cash::kIn},
                            {"operation_type", "sale"},
                            {"amount", money::from_cents(rest)},
                            {"description", "[BATCH] Order #" + number + " validation"},
                            {"category", "Vente"},
                            {"created_by", "System (Batch)"},
                            {"related_order_id", order_id},
                            {"related_payment_id", order_id},
                            {"related_invoice_ref", "ORD-" + number},
                            {"payment_method", method},
                            {"is_system_generated", true}},
                           records::server_requester());
    register_changes.push_back({{"registerId", register_id}, {"amount", money::from_cents(rest)}});
    // A payment row is written only for an order with a customer; a walk-in's money shows in the
    // cash movement alone.
    if (!customer_id.empty()) {
      auto payment =
          records::create_record(*rc.write, rc.store, *s, collection(rc.store, "payments"),
                                 {{"customer_id", customer_id},
                                  {"order_id", order_id},
                                  {"amount", money::from_cents(rest)},
                                  {"method", method},
                                  {"status", "completed"},
                                  {"notes", "Payment for Order #" + number},
                                  {"reference", register_id}},
                                 records::server_requester())
              .record;
      payment_after.push_back({{"id", text_field(payment, "id")},
                               {"method", method},
                               {"amount", money::from_cents(rest)},
                               {"registerId", register_id}});
    }
  }
  // The larger of due and paid is stored, so an overpayment is not lost: 30.00 paid of 55.00
  // becomes 55.00 with balance 0, while 60.00 paid stays 60.00 with balance -5.00.
  auto after = records::update_record(*rc.write, rc.store, *s, orders, order_id,
                                      {{"status", "completed"},
                                       {"payment_status", "paid"},
                                       {"amount_paid", money::from_cents(std::max(due, paid))},
                                       {"balance", money::from_cents(std::min<int64_t>(0, rest))},
                                       {"payment_method", method}},
                                      records::server_requester())
                   .record;
  // Read after the order update, so that the change this update makes to the customer's account is
  // included.
  account_change = customers::stored_cents(rc.conn, customer_id) - owed_before;
  AuditEntry e;
  e.order_id = order_id;
  e.order_number = number;
  e.action_type = "payment_edited";
  e.summary = "Batch validation: " + money::from_cents(std::max<int64_t>(0, rest)).dump() +
              " collected, order completed";
  // Held at 0 or above, because an overpaid order returns no money here.
  e.financial_delta = static_cast<double>(std::max<int64_t>(0, rest)) / 100;
  e.before = audit_snapshot(*order);
  e.snapshot = audit_snapshot(after);
  e.customer_balance_change = static_cast<double>(account_change) / 100;
  // Lists only the payment added by this call, and stays empty for a walk-in or when nothing was
  // left to collect.
  e.payment_after = payment_after;
  e.register_changes = register_changes;
  e.metadata = {{"batch", true}};
  write_audit(*rc.write, rc.store, rc.auth, e);
  return Response::json(200, {{"settled", money::from_cents(std::max<int64_t>(0, rest))},
                              {"paymentStatus", "paid"},
                              {"registerId", register_id}});
}

}  // namespace

void add_edit_payment_routes(api::Routes& routes) {
  // The edit takes no transaction from the route because it opens its own write job after the
  // checks. Settling writes through `rc.write`, so it needs the Write mode.
  routes.add("POST", "/api/orders/edit-payment", api::TxMode::None, edit_payment);
  routes.add("POST", "/api/orders/settle-balance", api::TxMode::Write, settle_balance);
}

}  // namespace qz::orders
