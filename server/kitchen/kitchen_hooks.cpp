#include <string>
#include <vector>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/kitchen/kitchen.h"
#include "server/kitchen/order_completion.h"
#include "server/records/records.h"

namespace qz::kitchen {

namespace {

using api::text_field;
using nlohmann::json;

constexpr const char* kCards = "kitchen_dispatches";

// What a kitchen or pickup member may change on a card; everything else needs the right to send
// to the kitchen or to edit orders.
bool moves_card_only(const std::string& field) {
  return field == "status" || field == "archived" || field == "updated";
}

void check_client_id(db::HookContext& hc) {
  if (!is_generated_id(text_field(hc.record, "id")))
    throw bad_request("Failed to create record.",
                      {{"id", field_error("validation_invalid_id",
                                          "A card id is 15 characters of a-z and 0-9.")}});
}

// The update rule lets a kitchen member through when the body names no other field; a field
// sent blank ("", [], null) reads as not named there, so the stored values decide here.
void refuse_content_change(db::HookContext& hc) {
  if (hc.superuser()) return;
  if (access::holds(hc.ctx.conn, hc.auth, "sales.send_to_kitchen") ||
      access::holds(hc.ctx.conn, hc.auth, "orders.edit"))
    return;
  for (const auto& [field, value] : hc.record.items()) {
    if (moves_card_only(field)) continue;
    if (value != hc.current.value(field, json()))
      throw access::refused("forbidden", "Changing a kitchen card's " + field +
                                             " needs sales.send_to_kitchen or orders.edit.");
  }
}

bool finished(const std::string& status) { return status == "completed" || status == "cancelled"; }

// Oldest first, so displays receive the archive events in the cards' own order.
void archive_cards_of(db::HookContext& hc, const std::string& order_id) {
  auto s = hc.store->schema();
  const schema::Collection* cards = s->find(kCards);
  if (!cards || order_id.empty()) return;
  auto st = hc.ctx.conn.prepare("SELECT id FROM " + std::string(kCards) +
                                " WHERE order_id = ? AND archived = 0 ORDER BY timestamp, rowid");
  st.bind(1, order_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  for (const auto& id : ids)
    records::update_record(hc.ctx, *hc.store, *s, *cards, id, {{"archived", true}},
                           records::server_requester());
}

// No record says whether a kitchen display is used. A display moves cards off `new` (preparing,
// ready); a kitchen working from printers alone never does. So the kitchen's latest cards tell:
// one of them moved means a display is at work. A new display counts once its first card moves.
KitchenSetUp kitchen_set_up(db::HookContext& hc) {
  auto s = hc.store->schema();
  if (!s->find(kCards)) return KitchenSetUp::PrintersOnly;
  auto st = hc.ctx.conn.prepare("SELECT 1 FROM (SELECT status FROM " + std::string(kCards) +
                                " ORDER BY rowid DESC LIMIT 500) WHERE status != 'new' LIMIT 1");
  return st.step() ? KitchenSetUp::Display : KitchenSetUp::PrintersOnly;
}

void complete_when_done(db::HookContext& hc) {
  if (text_field(hc.record, "payment_status") != "paid") return;
  if (!completes_order(hc.record, kitchen_set_up(hc))) return;
  hc.record["status"] = "completed";
  if (text_field(hc.record, "completed_at").empty()) hc.record["completed_at"] = now_datetime();
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  hooks.on("orders", db::HookEvent::BeforeCreate, complete_when_done);
  hooks.on("orders", db::HookEvent::BeforeUpdate, complete_when_done);
  hooks.on(kCards, db::HookEvent::BeforeCreate, check_client_id);
  hooks.on(kCards, db::HookEvent::BeforeUpdate, refuse_content_change);
  // After hooks: the order's own event is queued first, so a display hears of the cancel or the
  // completion before its cards leave the screen.
  hooks.on("orders", db::HookEvent::AfterUpdate, [](db::HookContext& hc) {
    std::string status = text_field(hc.record, "status");
    if (finished(status) && text_field(hc.current, "status") != status)
      archive_cards_of(hc, text_field(hc.record, "id"));
  });
  hooks.on("orders", db::HookEvent::AfterDelete,
           [](db::HookContext& hc) { archive_cards_of(hc, text_field(hc.record, "id")); });
}

}  // namespace qz::kitchen
