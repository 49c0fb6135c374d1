// Receiving: the receipt, one "receive" movement per line and, when something is paid, the
// supplier payment with its allocation and cash-out row, in one transaction. A retry of the same
// draft (its key) answers the first receipt; the key sent with another body is refused.
#include <functional>
#include <sstream>

#include "server/access/members.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// A digest of the two parts of the body that decide what is saved, stored on the receipt and
// compared on a retry. A part left out counts as null, so a missing `payment` and a null one
// match.
std::string fingerprint(const json& body) {
  json what = {{"receipt", body.value("receipt", json())},
               {"payment", body.value("payment", json())}};
  std::ostringstream out;
  out << std::hex << std::hash<std::string>{}(what.dump());
  return out.str();
}

// Callers must not pass an empty key: receipts sent without one are stored with it empty, so the
// search could find an unrelated receipt.
std::optional<json> receipt_by_key(RouteContext& rc, const std::string& key) {
  auto st = rc.conn.prepare("SELECT id FROM stock_receipts WHERE receive_key = ? LIMIT 1");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return find(rc.conn, rc.store, "stock_receipts", st.text(0));
}

Response receive(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "inventory.receive");
  std::string key = body_text(rc.body, "idempotencyKey");
  std::string print = fingerprint(rc.body);
  // The replay is answered before anything else in the body is checked. Later, the retry would
  // fail on its own first save, since check_reference_free would find its reference already used.
  if (!key.empty())
    if (auto first = receipt_by_key(rc, key)) {
      if (text_field(*first, "receive_fingerprint") != print)
        throw coded_error(409, "idempotency_key_reused",
                          "This key already saved a different receipt.", "idempotencyKey");
      return Response::json(200, {{"receiptId", text_field(*first, "id")}, {"replayed", true}});
    }

  const json receipt = rc.body.value("receipt", json());
  if (!receipt.is_object())
    throw coded_error(400, "invalid_request", "The receipt must be an object.", "receipt");
  std::vector<Line> lines = read_lines(rc.conn, rc.store, receipt.value("items", json()));
  if (lines.empty()) throw coded_error(400, "no_lines", "A receipt needs a line.", "items");
  // The supplier may be left out of a receipt, and only an id that matches none is refused. A
  // payment makes it required, further down.
  std::string supplier_id = body_text(receipt, "supplierId");
  if (!supplier_id.empty() && !find(rc.conn, rc.store, "suppliers", supplier_id))
    throw coded_error(400, "unknown_supplier", "No such supplier.", "supplierId");
  std::string reference = body_text(receipt, "reference");
  check_reference_free(rc.conn, reference);
  std::string register_id = body_text(receipt, "registerId");
  if (!register_id.empty() && !find(rc.conn, rc.store, "cash_registers", register_id))
    throw coded_error(400, "unknown_register", "No such cash register.", "registerId");

  const json payment = rc.body.value("payment", json());
  std::optional<Payment> pay;
  double total = lines_total(lines);
  // A `payment` that is missing, null or not an object means nothing is paid now.
  if (payment.is_object()) {
    auto amount = maybe_number(payment.value("amount", json()));
    if (!amount || *amount <= 0)
      throw coded_error(400, "invalid_amount", "The amount paid must be above 0.", "amount");
    if (supplier_id.empty())
      throw coded_error(400, "supplier_required", "A payment needs a supplier.", "supplierId");
    std::string method = body_text(payment, "method");
    if (method != "cash" && method != "card" && method != "ewallet")
      throw coded_error(400, "invalid_method", "The method must be cash, card or ewallet.",
                        "method");
    pay.emplace();
    pay->supplier_id = supplier_id;
    pay->method = method;
    pay->register_id = body_text(payment, "registerId");
    pay->user_id = member_id(rc.auth);
    // The payment is capped at the receipt's total: 50 sent for goods worth 42.30 records 42.30. A
    // receipt worth 0 leaves a payment of 0, which is not written below.
    pay->amount = round_cents(std::min(*amount, total));
  }

  std::string date = body_text(receipt, "date");
  auto s = rc.store.schema();
  const auto root = records::server_requester();
  // The receipt is written first because the movements and the allocation need its id, and
  // record_payment reads its supplier, status and `total_value` back to check the allocation.
  json stored =
      records::create_record(*rc.write, rc.store, *s, collection(rc.store, "stock_receipts"),
                             {{"supplier_id", supplier_id},
                              {"date", date.empty() ? iso_now() : date},
                              {"reference", reference},
                              {"supplier_ref", body_text(receipt, "supplierRef")},
                              {"items", lines_json(lines)},
                              {"total_value", total},
                              {"note", body_text(receipt, "note")},
                              {"user_id", member_id(rc.auth)},
                              {"payment_method", body_text(receipt, "paymentMethod")},
                              {"register_id", register_id},
                              {"due_date", body_text(receipt, "dueDate")},
                              {"status", "active"},
                              {"receive_key", key},
                              {"receive_fingerprint", print}},
                             root)
          .record;
  std::string receipt_id = text_field(stored, "id");
  // One writer serves all the lines, so they share its schema, its insert text and one timestamp.
  MovementWriter movements(*rc.write, rc.store);
  for (const auto& line : lines) {
    Movement m = movement(line.ingredient_id, "receive", "in", line.qty);
    m.ref_type = "receipt";
    m.ref_id = receipt_id;
    m.reason = "receive";
    m.user_id = member_id(rc.auth);
    // read_lines turns a missing cost into 0, so a receive movement has a cost even when the line
    // had none.
    m.unit_cost = line.unit_cost;
    movements.write(m);
  }
  if (pay && pay->amount > 0) {
    // The whole payment goes on this receipt, leaving nothing unallocated. The payment's register
    // is first checked inside record_payment, after the receipt and movements are written, so an
    // unknown one relies on the transaction to undo them.
    pay->allocations.push_back({receipt_id, pay->amount});
    record_payment(*rc.write, rc.store, *pay);
  }
  return Response::json(200, {{"receiptId", receipt_id}});
}

// The highest RCV- number + 1, by number: text order would put RCV-9999 above RCV-10000.
Response next_reference(RouteContext& rc) {
  require(rc, "inventory.receive");
  // SQLite's substr counts from 1, so position 5 is the first character after "RCV-". The first
  // GLOB wants a digit there and the second refuses any other character after it, so RCV-12A is
  // ignored and not read as 12.
  auto st = rc.conn.prepare(
      "SELECT MAX(CAST(substr(reference, 5) AS INTEGER)) FROM stock_receipts "
      "WHERE reference GLOB 'RCV-[0-9]*' AND substr(reference, 5) NOT GLOB '*[^0-9]*'");
  long long next = 1;
  // MAX over no rows still returns one row holding NULL, and the numbering then starts at 1.
  if (st.step() && st.column_type(0) != SQLITE_NULL) next = st.integer(0) + 1;
  std::string digits = std::to_string(next);
  // Pads to four digits and never cuts: 7 gives RCV-0007 and 10000 gives RCV-10000. The number is
  // not reserved, so two drafts may be offered the same one; check_reference_free refuses the
  // second when it is saved.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return Response::json(200, {{"nextReference", "RCV-" + digits}});
}

// Whether a receipt's first save landed, asked by the draft's key after its answer was lost.
Response receive_landed(RouteContext& rc) {
  // Compares no fingerprint: a receipt holding the key counts as landed, whatever body it was
  // saved with.
  api::require_object(rc.body);
  require(rc, "inventory.receive");
  std::string key = body_text(rc.body, "idempotencyKey");
  if (key.empty())
    throw coded_error(400, "invalid_request", "The key is required.", "idempotencyKey");
  if (auto first = receipt_by_key(rc, key))
    return Response::json(200, {{"landed", true},
                                {"receiptId", text_field(*first, "id")},
                                {"reference", text_field(*first, "reference")}});
  return Response::json(200, {{"landed", false}});
}

}  // namespace

void add_receive_routes(api::Routes& routes) {
  routes.add("POST", "/api/inventory/receive", api::TxMode::Write, receive);
  routes.add("POST", "/api/inventory/receive/landed", api::TxMode::Read, receive_landed);
  routes.add("GET", "/api/inventory/receipts/next-reference", api::TxMode::Read, next_reference);
}

}  // namespace qz::stock
