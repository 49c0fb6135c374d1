// A pager goes back to the counter when its order is done, whoever finished it: the till, the
// kitchen display, the pickup board or a server route that completes a paid order. The pages
// release it themselves when they write the final status; this catches every write that does
// not, inside that write.
#include "server/api/fields.h"
#include "server/db/store.h"
#include "server/orders/orders.h"
#include "server/records/records.h"

namespace qz::orders {

namespace {

using api::text_field;
using nlohmann::json;

bool done(const std::string& status) {
  return status == "completed" || status == "cancelled" || status == "refunded" ||
         status == "served";
}

void release_when_done(db::HookContext& hc) {
  if (!done(text_field(hc.record, "status")) || text_field(hc.record, "pager_status") != "assigned")
    return;
  hc.record["pager_status"] = "released";
  std::string pager = text_field(hc.record, "pager_number");
  auto s = hc.store->schema();
  const schema::Collection* events = s->find("pager_events");
  if (pager.empty() || !events) return;
  records::create_record(hc.ctx, *hc.store, *s, *events,
                         {{"action", "auto_released"},
                          {"pager_number", pager},
                          {"order_id", text_field(hc.record, "id")},
                          {"order_number", text_field(hc.record, "order_number")},
                          {"user", text_field(hc.auth, "id")},
                          {"user_name", text_field(hc.auth, "name")}},
                         records::server_requester());
}

}  // namespace

void add_pager_hooks(db::Hooks& hooks) {
  hooks.on("orders", db::HookEvent::BeforeCreate, release_when_done);
  hooks.on("orders", db::HookEvent::BeforeUpdate, release_when_done);
}

}  // namespace qz::orders
