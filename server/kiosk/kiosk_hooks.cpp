#include <string>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/log.h"
#include "server/kiosk/kiosk.h"
#include "server/orders/numbers.h"
#include "server/promotions/claim_usage.h"
#include "server/records/records.h"

namespace qz::kiosk {

namespace {

using api::text_field;
using nlohmann::json;

constexpr const char* kKioskOrders = "kiosk_orders";
// The right behind a kiosk order's update and delete, and so behind its approval.
constexpr const char* kApproveRight = "sales.complete_sale";

bool is_number_given(const std::string& number) { return !number.empty() && number != "PENDING"; }

// The order number belongs to the till order made on approval; a kiosk never sets it.
void refuse_number_on_create(db::HookContext& hc) {
  if (hc.superuser() || text_field(hc.record, "order_number").empty()) return;
  throw coded_error(400, "order_number_not_allowed",
                    "A kiosk order gets its order number when a till approves it.", "order_number");
}

// Pending turns into approved with the till's order number, once; repeating that approval
// changes nothing, and nothing else may change.
void check_kiosk_update(db::HookContext& hc) {
  if (hc.superuser()) return;
  std::string was = text_field(hc.current, "status");
  std::string now = text_field(hc.record, "status");
  std::string number = text_field(hc.record, "order_number");
  if (was == "approved") {
    if (now == "approved" && number == text_field(hc.current, "order_number")) {
      hc.record = hc.current;
      return;
    }
    throw coded_error(409, "already_approved", "This kiosk order is already approved.");
  }
  if (now != "approved" || number.empty())
    throw coded_error(400, "invalid_kiosk_update",
                      "A kiosk order only turns from pending into approved, with its order "
                      "number.",
                      "status");
  json next = hc.current;
  next["status"] = "approved";
  next["order_number"] = number;
  hc.record = next;
}

void refuse_approved_delete(db::HookContext& hc) {
  if (hc.superuser() || text_field(hc.record, "status") != "approved") return;
  throw coded_error(409, "kiosk_order_approved", "An approved kiosk order cannot be deleted.");
}

// Creating a till order from a kiosk order approves that kiosk order in the same transaction:
// only a pending one of that number can be approved, so a second approval or one racing a
// cancel is refused.
void approve_kiosk_order(db::HookContext& hc) {
  if (orders::normalized_source(text_field(hc.record, "source")) != orders::Source::Kiosk) return;
  std::string number = text_field(hc.record, "order_number");
  if (!is_number_given(number)) return;
  auto s = hc.store->schema();
  const schema::Collection* kiosk = s->find(kKioskOrders);
  if (!kiosk) return;
  if (!hc.superuser() && !access::holds(hc.ctx.conn, hc.auth, kApproveRight))
    throw access::refused("forbidden", "Approving a kiosk order needs sales.complete_sale.");
  auto st = hc.ctx.conn.prepare(
      "SELECT id, status FROM kiosk_orders WHERE kiosk_order_number = ? LIMIT 1");
  st.bind(1, number);
  bool found = st.step();
  // The server's own writes (imports, restores) may carry a kiosk number with no kiosk order.
  if (!found && hc.superuser()) return;
  if (!found || st.text(1) != "pending")
    throw coded_error(409, "kiosk_order_not_pending",
                      "This kiosk order is no longer pending: it was approved or cancelled.",
                      "order_number");
  std::string id = st.text(0);
  auto stored = records::find_record(hc.ctx.conn, *kiosk, id);
  // The kiosk's figures are the guest's: the order keeps them as the ticket printed them.
  if (stored) {
    for (const char* field : {"subtotal", "discount", "tax"})
      if (stored->contains(field) && (*stored)[field].is_number())
        hc.record[field] = (*stored)[field];
    if (stored->contains("subtotal") && (*stored)["subtotal"].is_number())
      hc.record["total"] = stored->value("total", json(0));
    // So are the promotions that made its discount.
    const json& promotions =
        stored->contains("applied_promotions") ? (*stored)["applied_promotions"] : json(nullptr);
    if (promotions.is_array() && !promotions.empty()) hc.record["applied_promotions"] = promotions;
  }
  records::update_record(hc.ctx, *hc.store, *s, *kiosk, id,
                         {{"status", "approved"}, {"order_number", number}},
                         records::server_requester());
}

// An approved kiosk order counts a use of each promotion the guest was given, in the approval's
// write and once per order; a use over its limit is logged and does not undo the approval, as at
// the till's checkout.
void claim_kiosk_promotions(db::HookContext& hc) {
  if (orders::normalized_source(text_field(hc.record, "source")) != orders::Source::Kiosk) return;
  std::string number = text_field(hc.record, "order_number");
  if (!is_number_given(number) || !hc.store->schema()->find(kKioskOrders)) return;
  auto st = hc.ctx.conn.prepare(
      "SELECT applied_promotions, client_id FROM kiosk_orders WHERE kiosk_order_number = ? "
      "LIMIT 1");
  st.bind(1, number);
  if (!st.step()) return;
  json promotions = json::parse(st.text(0), nullptr, false);
  std::string session = st.text(1);
  if (!promotions.is_array()) return;
  std::string order_id = text_field(hc.record, "id");
  for (const json& applied : promotions) {
    std::string id = applied.is_object() ? text_field(applied, "promotionId") : "";
    if (id.empty()) continue;
    promotions::Claim claim{id, nullptr, session.empty() ? json(nullptr) : json(session),
                            json(order_id)};
    auto outcome = promotions::claim_usage(hc.ctx, *hc.store, claim);
    if (outcome.status != 200)
      log::error("[kiosk] promotion " + id + " not counted for order " + number + ": " +
                 outcome.body.value("error", ""));
  }
}

// One till order per online order: accepting it twice, from two tills or one, is refused.
void refuse_second_cloud_order(db::HookContext& hc) {
  std::string cloud_id = text_field(hc.record, "cloud_order_id");
  if (cloud_id.empty()) return;
  auto st = hc.ctx.conn.prepare("SELECT 1 FROM orders WHERE cloud_order_id = ? LIMIT 1");
  st.bind(1, cloud_id);
  if (st.step())
    throw coded_error(409, "cloud_order_exists", "This online order is already on the till.",
                      "cloud_order_id");
}

// Accepting or rejecting an online order takes it into the till's sales: a member needs the
// right to take a sale to set a queue row's status or its till order; the host's poller (a
// superuser) writes them freely.
void refuse_handling_without_right(db::HookContext& hc) {
  if (hc.superuser()) return;
  const bool handles =
      text_field(hc.record, "status") != text_field(hc.current, "status") ||
      text_field(hc.record, "pos_order_id") != text_field(hc.current, "pos_order_id");
  if (!handles || access::holds(hc.ctx.conn, hc.auth, kApproveRight)) return;
  throw access::refused("forbidden", std::string("Accepting or rejecting an online order needs ") +
                                         kApproveRight + ".");
}

// A queue row is accepted or rejected once; the host's poller (a superuser) keeps writing it.
void refuse_second_handling(db::HookContext& hc) {
  if (hc.superuser() || !hc.body || !hc.body->is_object() || !hc.body->contains("status")) return;
  if (text_field(hc.current, "status") == "pending") return;
  throw coded_error(409, "already_handled", "This online order was already handled.", "status");
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  hooks.on(kKioskOrders, db::HookEvent::BeforeCreate, refuse_number_on_create);
  hooks.on(kKioskOrders, db::HookEvent::BeforeUpdate, check_kiosk_update);
  hooks.on(kKioskOrders, db::HookEvent::BeforeDelete, refuse_approved_delete);
  hooks.on("orders", db::HookEvent::BeforeCreate, [](db::HookContext& hc) {
    refuse_second_cloud_order(hc);
    approve_kiosk_order(hc);
  });
  hooks.on("orders", db::HookEvent::AfterCreate, claim_kiosk_promotions);
  hooks.on("cloud_orders", db::HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    refuse_handling_without_right(hc);
    refuse_second_handling(hc);
  });
}

}  // namespace qz::kiosk
