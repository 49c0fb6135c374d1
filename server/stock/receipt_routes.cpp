// Correcting a receipt moves stock by the change per ingredient, updates the receipt and trims
// its allocations to the new total; cancelling reverses its lines once and frees its payments'
// money as credit on account. Each is one transaction.
#include <cmath>
#include <map>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// Both routes below load their receipt through this check. An unknown id answers 400 and a
// cancelled receipt 409, so a second cancel stops here before it could take the same stock out
// again.
json active_receipt(RouteContext& rc) {
  auto receipt = find(rc.conn, rc.store, "stock_receipts", body_text(rc.body, "id"));
  if (!receipt) throw coded_error(400, "unknown_receipt", "No such receipt.", "id");
  if (text_field(*receipt, "status") == "cancelled")
    throw coded_error(409, "already_cancelled", "This receipt is cancelled.", "id");
  return *receipt;
}

// Reads back the lines of a receipt already saved. Unlike read_lines it refuses nothing: an entry
// without an ingredient, or with a quantity that is missing, unreadable or not above 0, is
// skipped.
std::vector<Line> stored_lines(const json& receipt) {
  json items = receipt.value("items", json::array());
  // `items` may be held as JSON text. With exceptions off, text that does not parse gives a value
  // that is no array, so it ends as an empty list below.
  if (items.is_string()) items = json::parse(items.get<std::string>(), nullptr, false);
  std::vector<Line> lines;
  if (!items.is_array()) return lines;
  for (const auto& item : items) {
    Line line{text_field(item, "ingredientId"), number(item, "qty"), number(item, "unitCost")};
    if (!line.ingredient_id.empty() && line.qty > 0) lines.push_back(line);
  }
  return lines;
}

// Reads the receipt back after the write, so the answer shows what is stored and not what was
// sent. The result is dereferenced, so the id must be of an existing receipt; both callers have it
// from active_receipt.
json answer(RouteContext& rc, const std::string& id) {
  const auto& receipts = collection(rc.store, "stock_receipts");
  auto root = records::server_requester();
  return records::public_record(receipts, *records::find_record(rc.conn, receipts, id), root);
}

// An allocation whose payment is cancelled does not count, so it does not lock the receipt's
// supplier in `edit`.
bool has_allocations(RouteContext& rc, const std::string& receipt_id) {
  auto st = rc.conn.prepare(
      "SELECT 1 FROM supplier_payment_allocations a JOIN supplier_payments p ON p.id = "
      "a.payment_id WHERE a.receipt_id = ? AND p.status != 'cancelled' LIMIT 1");
  st.bind(1, receipt_id);
  return st.step();
}

Response edit(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "inventory.receive");
  json receipt = active_receipt(rc);
  std::string id = text_field(receipt, "id");
  std::vector<Line> lines = read_lines(rc.conn, rc.store, rc.body.value("items", json::array()));

  json changes = {{"items", lines_json(lines)}, {"total_value", lines_total(lines)}};
  const std::pair<const char*, const char*> kHeader[] = {
      {"supplierId", "supplier_id"},   {"date", "date"},       {"reference", "reference"},
      {"supplierRef", "supplier_ref"}, {"note", "note"},       {"paymentMethod", "payment_method"},
      {"registerId", "register_id"},   {"dueDate", "due_date"}};
  // A header field that is not sent keeps its stored value.
  for (const auto& [sent, stored] : kHeader)
    if (rc.body.contains(sent)) changes[stored] = body_text(rc.body, sent);
  // An allocation must join a payment and a receipt of the same supplier, as record_payment
  // checks, so the supplier cannot change while a standing payment is on the receipt. Sending the
  // same supplier again passes.
  if (changes.contains("supplier_id") &&
      changes["supplier_id"] != text_field(receipt, "supplier_id")) {
    if (has_allocations(rc, id))
      throw coded_error(409, "supplier_locked", "This receipt has payments.", "supplierId");
    std::string supplier = changes["supplier_id"];
    if (!supplier.empty() && !find(rc.conn, rc.store, "suppliers", supplier))
      throw coded_error(400, "unknown_supplier", "No such supplier.", "supplierId");
  }
  // The receipt's own id is left out of the search, so sending its number unchanged is no
  // conflict.
  if (changes.contains("reference")) check_reference_free(rc.conn, changes["reference"], id);

  // Quantities are summed per ingredient on both sides, so splitting or merging lines moves no
  // stock: 4 + 6 stored and 10 sent differ by 0. `cost` ends as the unit cost of the last line
  // sent for the ingredient.
  struct Change {
    double before = 0, after = 0, cost = 0;
  };
  std::map<std::string, Change> by_ingredient;
  std::vector<std::string> order;
  // Notes an ingredient in `order` the first time it is seen, so the movements follow the lines
  // and not the map's sorted ids.
  auto note = [&](const std::string& ingredient) -> Change& {
    if (!by_ingredient.count(ingredient)) order.push_back(ingredient);
    return by_ingredient[ingredient];
  };
  for (const auto& l : stored_lines(receipt)) note(l.ingredient_id).before += l.qty;
  for (const auto& l : lines) {
    Change& c = note(l.ingredient_id);
    c.after += l.qty;
    c.cost = l.unit_cost;
  }
  std::string user = member_id(rc.auth);
  for (const auto& ingredient : order) {
    const Change& c = by_ingredient[ingredient];
    // An ingredient dropped from the receipt has 0 after and goes out in full; a new one has 0
    // before. Stored 10 and sent 7 writes an adjustment out of 3, stored 10 and sent 12 a receive
    // in of 2.
    double diff = c.after - c.before;
    // Skips differences that are only floating-point noise. A line whose unit cost alone changed
    // writes no movement either, though the receipt's total changes.
    if (std::abs(diff) <= kEpsilon) continue;
    Movement m = movement(ingredient, diff > 0 ? "receive" : "adjustment", diff > 0 ? "in" : "out",
                          std::abs(diff));
    m.ref_type = diff > 0 ? "receipt" : "manual";
    m.ref_id = id;
    m.reason = "receive-edit";
    m.user_id = user;
    if (diff > 0) m.unit_cost = c.cost;
    write_movement(*rc.write, rc.store, m);
  }
  auto s = rc.store.schema();
  records::update_record(*rc.write, rc.store, *s, collection(rc.store, "stock_receipts"), id,
                         changes, records::server_requester());
  // Comes last because it needs the new total: with 80 allocated and the total cut to 60,
  // allocations lose 20; if the total still covers them, nothing changes.
  trim_allocations(*rc.write, rc.store, id, lines_total(lines));
  return Response::json(200, {{"receipt", answer(rc, id)}});
}

Response cancel(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "inventory.receive");
  json receipt = active_receipt(rc);
  std::string id = text_field(receipt, "id");
  std::string user = member_id(rc.auth);
  for (const auto& l : stored_lines(receipt)) {
    Movement m = movement(l.ingredient_id, "adjustment", "out", l.qty);
    m.ref_type = "manual";
    m.ref_id = id;
    m.reason = "receipt-cancelled";
    m.user_id = user;
    write_movement(*rc.write, rc.store, m);
  }
  auto s = rc.store.schema();
  const auto root = records::server_requester();
  records::update_record(
      *rc.write, rc.store, *s, collection(rc.store, "stock_receipts"), id,
      {{"status", "cancelled"}, {"cancelled_at", iso_now()}, {"cancelled_by", user}}, root);
  // Allocations of cancelled payments are taken too. The ids are gathered first, so no row is
  // deleted while the select is still walking the table.
  auto st = rc.conn.prepare("SELECT id FROM supplier_payment_allocations WHERE receipt_id = ?");
  st.bind(1, id);
  std::vector<std::string> allocations;
  while (st.step()) allocations.push_back(st.text(0));
  // Only the link to the receipt goes; the payment keeps its own row and amount.
  for (const auto& allocation : allocations)
    records::delete_record(*rc.write, rc.store, *s,
                           collection(rc.store, "supplier_payment_allocations"), allocation, root);
  return Response::json(200, {{"receipt", answer(rc, id)}});
}

}  // namespace

void add_receipt_routes(api::Routes& routes) {
  routes.add("POST", "/api/inventory/receipts/edit", api::TxMode::Write, edit);
  routes.add("POST", "/api/inventory/receipts/cancel", api::TxMode::Write, cancel);
}

}  // namespace qz::stock
