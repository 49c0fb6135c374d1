#include "server/settings/business_lists.h"

#include "server/access/members.h"
#include "server/access/permissions.h"

namespace qz::settings {

using nlohmann::json;

namespace {

constexpr const char* kEditCompany = "settings.company.edit";

bool publication_field(const std::string& field) {
  return field == "cloudId" || field == "updated";
}

// The update rule lets every member through; only a change of the publication's id may pass
// without the right.
void refuse_content_change(db::HookContext& hc) {
  if (hc.superuser() || access::holds(hc.ctx.conn, hc.auth, kEditCompany)) return;
  for (const auto& [field, value] : hc.record.items()) {
    if (publication_field(field)) continue;
    if (value != hc.current.value(field, json()))
      throw access::refused("forbidden", "Changing " + field + " needs " + kEditCompany + ".");
  }
}

}  // namespace

void add_business_list_hooks(db::Hooks& hooks) {
  for (const char* collection : {"delivery_zones", "business_special_days"})
    hooks.on(collection, db::HookEvent::BeforeUpdate, refuse_content_change);
}

}  // namespace qz::settings
