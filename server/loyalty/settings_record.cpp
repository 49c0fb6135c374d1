// The one loyalty_settings row: its version is counted here, whatever a page sends, so saves that
// overlap (two controls, two terminals) still give each save its own number; numbers below what
// the settings page allows are refused.
#include <string>

#include "server/core/api_error.h"
#include "server/loyalty/loyalty.h"

namespace qz::loyalty {

using nlohmann::json;

namespace {

struct Minimum {
  const char* field;
  double lowest;
};

constexpr Minimum kMinimums[] = {{"earn_rate", 0},
                                 {"redeem_rate", 0},
                                 {"min_redeem_points", 0},
                                 {"max_redeem_per_order", 0},
                                 {"reservation_ttl_minutes", 1},
                                 {"expiration_days", 1}};

void count_version(db::HookContext& hc) {
  const json& stored = hc.current.is_object() ? hc.current.value("version", json()) : json();
  double before = stored.is_number() && stored.get<double>() > 0 ? stored.get<double>() : 1;
  hc.record["version"] = before + 1;
}

void refuse_below_minimum(db::HookContext& hc) {
  json errors = json::object();
  for (const auto& m : kMinimums) {
    if (!hc.record.contains(m.field)) continue;
    const json& value = hc.record[m.field];
    // A value that was stored before stays acceptable; only a change is judged.
    if (hc.current.is_object() && hc.current.value(m.field, json()) == value) continue;
    if (value.is_number() && value.get<double>() < m.lowest)
      errors[m.field] =
          field_error("validation_min_number_constraint",
                      "Must be at least " + std::to_string(static_cast<int>(m.lowest)) + ".");
  }
  if (!errors.empty()) throw ApiError(400, "Failed to update record.", errors);
}

}  // namespace

void add_settings_hooks(db::Hooks& hooks) {
  hooks.on("loyalty_settings", db::HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    refuse_below_minimum(hc);
    count_version(hc);
  });
}

}  // namespace qz::loyalty
