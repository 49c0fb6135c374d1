#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/reservations/reservations.h"

namespace qz::reservations {

namespace {

using api::text_field;
using nlohmann::json;

void refuse_taken_cloud_id(db::HookContext& hc) {
  std::string cloud_id = text_field(hc.record, "cloud_reservation_id");
  if (cloud_id.empty()) return;
  auto st = hc.ctx.conn.prepare(
      "SELECT 1 FROM reservations WHERE cloud_reservation_id = ? AND id != ? LIMIT 1");
  st.bind(1, cloud_id);
  st.bind(2, text_field(hc.record, "id"));
  if (!st.step()) return;
  throw bad_request(
      hc.current.is_null() ? "Failed to create record." : "Failed to update record.",
      {{"cloud_reservation_id",
        field_error("validation_not_unique", "This online booking is already taken in.")}});
}

// The create rule is judged on the written row, after this hook: a caller it would refuse must
// get that refusal whether or not the booking is taken, or the answer tells them it exists.
void refuse_taken_cloud_id_on_create(db::HookContext& hc) {
  if (!access::holds(hc.ctx.conn, hc.auth, "reservations.create")) return;
  refuse_taken_cloud_id(hc);
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  hooks.on("reservations", db::HookEvent::BeforeCreate, refuse_taken_cloud_id_on_create);
  // An update is judged against its rule before the hooks run.
  hooks.on("reservations", db::HookEvent::BeforeUpdate, refuse_taken_cloud_id);
}

}  // namespace qz::reservations
