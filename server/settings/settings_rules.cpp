/*
 * Guards writes to the settings record in three steps that create and update share: changed fields
 * are checked against the rights they need, the kiosk configuration is measured, and
 * erpActivatedAt is stamped. The rights check has to come first, because the stamp itself writes a
 * field that members may not change. Create compares with an empty object, update with the current
 * record.
 */
#include "server/settings/settings_rules.h"

#include <set>

#include "server/access/permissions.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"

namespace qz::settings {

using nlohmann::json;

namespace {

// A marker, not a right: refuse_unheld never looks it up, so even settings.manage does not open
// such a field.
constexpr const char* kServerOnly = "server";
constexpr const char* kManage = "settings.manage";
// Slide pictures travel inside the kiosk configuration; past this it is no configuration.
constexpr std::size_t kKioskSettingsMaxBytes = 10 * 1024 * 1024;

const std::set<std::string>& operational_fields() {
  static const std::set<std::string> fields = {"posViewMode", "kioskOrdersNum"};
  return fields;
}

const std::set<std::string>& identity_fields() {
  static const std::set<std::string> fields = {
      "restaurantName",    "restaurantAddress", "restaurantPhone", "restaurantEmail",
      "restaurantLogoUrl", "businessProfile",   "businessName"};
  return fields;
}

bool is_system_field(const std::string& field) {
  return field == "id" || field == "created" || field == "updated" || field == "collectionId" ||
         field == "collectionName";
}

// Missing and null look the same to callers. The result can point into record, so it must not be
// used after record changes or goes away.
const json& member(const json& record, const std::string& key) {
  static const json null_value;
  return record.is_object() && record.contains(key) ? record[key] : null_value;
}

bool is_empty(const json& v) {
  return v.is_null() || (v.is_string() && v.get<std::string>().empty());
}

void refuse_unheld(db::HookContext& hc, const json& before) {
  if (hc.superuser()) return;
  json errors = json::object();
  for (const auto& [field, value] : hc.record.items()) {
    // Unchanged fields need no right, so a page may send the whole record back. On create the
    // comparison is with null, so a value other than null counts as a change.
    if (is_system_field(field) || value == member(before, field)) continue;
    std::string right = right_for_field(field);
    if (right.empty()) continue;
    // settings.manage stands in for the narrower rights: its holder may change kioskSettings
    // without kiosk.manage.
    if (right != kServerOnly && (access::holds(hc.ctx.conn, hc.auth, right) ||
                                 access::holds(hc.ctx.conn, hc.auth, kManage)))
      continue;
    errors[field] =
        field_error("settings_right_missing",
                    right == kServerOnly ? "Only the server sets this field."
                                         : "Changing this setting needs the right " + right + ".");
  }
  if (!errors.empty()) throw ApiError(403, "You are not allowed to change these settings.", errors);
}

void refuse_oversized_kiosk(const db::HookContext& hc) {
  const json& kiosk = member(hc.record, "kioskSettings");
  // The size is that of the serialized text in bytes; exactly 10,485,760 still passes.
  if (kiosk.is_null() || kiosk.dump().size() <= kKioskSettingsMaxBytes) return;
  throw ApiError(
      400, "The kiosk configuration is too large.",
      {{"kioskSettings", field_error("validation_json_size_limit",
                                     "The kiosk configuration may hold at most 10 MiB; use smaller "
                                     "slide pictures.")}});
}

void stamp_erp_activation(db::HookContext& hc, const json& before) {
  // Only the boolean true matches; the number 1 or the text "true" stamps nothing.
  if (member(hc.record, "erpEnabled") != json(true)) return;
  if (!is_empty(member(before, "erpActivatedAt"))) {
    // Once recorded, the first activation date stays.
    hc.record["erpActivatedAt"] = before["erpActivatedAt"];
    return;
  }
  // refuse_unheld has already run, so a date found here came from the superuser and is kept.
  if (is_empty(member(hc.record, "erpActivatedAt"))) hc.record["erpActivatedAt"] = now_datetime();
}

}  // namespace

std::string right_for_field(const std::string& field) {
  if (operational_fields().count(field)) return "";
  // Order numbers are handed out by /api/orders/allocate-number alone.
  if (field == "erpActivatedAt" || field == "orderCounters") return kServerOnly;
  if (field == "erpEnabled") return "erp.settings.manage";
  if (field == "kioskSettings") return "kiosk.manage";
  if (identity_fields().count(field)) return "settings.company.edit";
  if (field == "invoiceSettings") return "settings.tax.edit";
  // A prefix test: rfind starting at position 0 can only match at the beginning of the name.
  if (field.rfind("kitchenPrinter", 0) == 0) return "printing.config.edit";
  // A field not named above falls to settings.manage, so a newly added one is guarded from the
  // start.
  return kManage;
}

void add_hooks(db::Hooks& hooks) {
  hooks.on("settings", db::HookEvent::BeforeCreate, [](db::HookContext& hc) {
    refuse_unheld(hc, json::object());
    refuse_oversized_kiosk(hc);
    stamp_erp_activation(hc, json::object());
  });
  hooks.on("settings", db::HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    refuse_unheld(hc, hc.current);
    refuse_oversized_kiosk(hc);
    stamp_erp_activation(hc, hc.current);
  });
}

}  // namespace qz::settings
