// A supplier payment, its allocations and its cash-out row are written together, and a void
// puts the money back once: a second void finds the payment cancelled and changes nothing.
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// Either right is enough: inventory.suppliers.manage passes at once, and without it the call falls
// to `require`, which lets inventory.edit through or answers 403 `forbidden`.
void require_manager(RouteContext& rc) {
  if (!access::may(rc, "inventory.suppliers.manage")) require(rc, "inventory.edit");
}

// Turns a stored payment row into what the page receives, read as the server requester, so a
// recorded, a voided and an already cancelled payment are all answered the same way.
json public_payment(RouteContext& rc, const json& payment) {
  return records::public_record(collection(rc.store, "supplier_payments"), payment,
                                records::server_requester());
}

// Checks the rights, supplier, amount, type, method and the shape of the allocations before
// anything is written; the register and the allocations themselves are checked inside
// `record_payment`.
Response record(RouteContext& rc) {
  api::require_object(rc.body);
  require_manager(rc);
  std::string supplier_id = body_text(rc.body, "supplierId");
  if (!find(rc.conn, rc.store, "suppliers", supplier_id))
    throw coded_error(400, "unknown_supplier", "No such supplier.", "supplierId");
  // A missing amount becomes null here, which is no number, so it gets the same 400 as text that
  // does not read as one. The text "12.5" passes; 0 and -5 are refused.
  auto amount = maybe_number(rc.body.value("amount", json()));
  if (!amount || *amount <= 0)
    throw coded_error(400, "invalid_amount", "The amount must be above 0.", "amount");
  Payment p;
  p.supplier_id = supplier_id;
  p.register_id = body_text(rc.body, "registerId");
  p.reference = body_text(rc.body, "reference");
  p.note = body_text(rc.body, "note");
  p.date = body_text(rc.body, "date");
  p.user_id = member_id(rc.auth);
  p.amount = *amount;
  // An absent or empty type leaves the default of `Payment`, "payment", and the method below
  // likewise stays "cash". The check runs on the result, so only the three listed values go
  // further.
  if (std::string type = body_text(rc.body, "type"); !type.empty()) p.type = type;
  if (p.type != "payment" && p.type != "return" && p.type != "credit")
    throw coded_error(400, "invalid_type", "The type must be payment, return or credit.", "type");
  if (std::string method = body_text(rc.body, "method"); !method.empty()) p.method = method;
  if (p.method != "cash" && p.method != "card" && p.method != "ewallet")
    throw coded_error(400, "invalid_method", "The method must be cash, card or ewallet.", "method");
  // A missing key reads as an empty list and the payment goes in without allocations; an explicit
  // null or an object is present but no list, so it is refused.
  const json allocations = rc.body.value("allocations", json::array());
  if (!allocations.is_array())
    throw coded_error(400, "invalid_request", "Must be a list.", "allocations");
  for (const auto& a : allocations) {
    double share = number(a, "amount");
    std::string receipt = a.is_object() ? text_field(a, "receiptId") : "";
    // Entries without a receipt, or with a share of zero, less than zero or below the rounding
    // threshold, are dropped without an error: 0.0000000005 is left out, 0.01 is kept.
    if (!receipt.empty() && share > kEpsilon) p.allocations.push_back({receipt, share});
  }
  // Runs on the route's own write context, so a failure inside `record_payment` leaves neither the
  // payment nor its allocations behind.
  return Response::json(200,
                        {{"payment", public_payment(rc, record_payment(*rc.write, rc.store, p))}});
}

Response void_payment(RouteContext& rc) {
  api::require_object(rc.body);
  require_manager(rc);
  std::string id = body_text(rc.body, "id");
  auto payment = find(rc.conn, rc.store, "supplier_payments", id);
  if (!payment) throw coded_error(400, "unknown_payment", "No such payment.", "id");
  // This check must stay ahead of the writes: the stored status is what tells a repeat from a
  // first void, and without it a repeated request would add a second reversal row to the register.
  if (text_field(*payment, "status") == "cancelled")
    return Response::json(200, {{"payment", public_payment(rc, *payment)}, {"changed", false}});
  auto s = rc.store.schema();
  const auto root = records::server_requester();
  // Only the status and the two cancellation fields change; the amount, type and register stay on
  // the row. `payment` still holds the row as it was before this update, and the reversal below is
  // built from it.
  json voided =
      records::update_record(*rc.write, rc.store, *s, collection(rc.store, "supplier_payments"), id,
                             {{"status", "cancelled"},
                              {"cancelled_at", iso_now()},
                              {"cancelled_by", member_id(rc.auth)}},
                             root)
          .record;
  std::string register_id = text_field(*payment, "register_id");
  double amount = number(*payment, "amount");
  // Money goes back only for a "payment" that names a register, has an amount above 0 and whose
  // register still exists. Voiding such a payment of 40 adds an "encaissement" row of 40 linked by
  // `related_payment_id`; a return, a credit or a payment without a register is just marked
  // cancelled.
  if (text_field(*payment, "type") == "payment" && !register_id.empty() && amount > 0 &&
      find(rc.conn, rc.store, "cash_registers", register_id))
    records::create_record(*rc.write, rc.store, *s, collection(rc.store, "cash_transactions"),
                           {{"register_id", register_id},
                            {"type", "encaissement"},
                            {"operation_type", "payment"},
                            {"amount", amount},
                            {"description", "Reversal of supplier payment"},
                            {"category", "supplier_payment_reversal"},
                            {"related_payment_id", id},
                            {"created_by", member_id(rc.auth)},
                            {"is_system_generated", false}},
                           root);
  return Response::json(200, {{"payment", public_payment(rc, voided)}, {"changed", true}});
}

}  // namespace

// Both routes need the Write mode, since the handlers dereference `rc.write` and count on their
// several rows being committed together.
void add_supplier_payment_routes(api::Routes& routes) {
  routes.add("POST", "/api/suppliers/payments/record", api::TxMode::Write, record);
  routes.add("POST", "/api/suppliers/payments/void", api::TxMode::Write, void_payment);
}

}  // namespace qz::stock
