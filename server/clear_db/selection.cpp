/*
 * Turns a request body into the registry categories it selects, checks the caller's right and
 * counts the rows concerned. Preset and listed keys meet in one set, which is then matched against
 * the registry. The result holds pointers to registry entries, so it is usable only as long as
 * they are.
 */
#include "server/clear_db/selection.h"

#include <algorithm>
#include <set>

#include "server/exercise/admin_common.h"

namespace qz::clear_db {

using nlohmann::json;

std::variant<Selection, http::Response> read_selection(const json& body, const Registry& registry) {
  using exercise::refusal;
  if (!body.is_object()) return refusal(400, "invalid_request");
  std::set<std::string> keys;
  Selection out;
  // A null preset counts as none sent, while a null `categories` is refused below as not an array.
  if (body.contains("preset") && !body["preset"].is_null()) {
    if (!body["preset"].is_string()) return refusal(400, "invalid_request");
    out.preset = body["preset"].get<std::string>();
    const Preset* preset = registry.find_preset(out.preset);
    if (!preset) return refusal(400, "unknown_preset", {{"detail", out.preset}});
    keys.insert(preset->categories.begin(), preset->categories.end());
  }
  // The conditional yields a temporary, which this const reference keeps alive to the end of the
  // function.
  const json& sent = body.contains("categories") ? body["categories"] : json::array();
  if (!sent.is_array()) return refusal(400, "invalid_request");
  for (const auto& key : sent) {
    if (!key.is_string() || !registry.find(key.get<std::string>()))
      return refusal(400, "unknown_category",
                     {{"detail", key.is_string() ? key : json(key.dump())}});
    keys.insert(key.get<std::string>());
  }
  // Walking the registry instead of the set gives registry order, and a key named by both preset
  // and list appears once.
  for (const auto& c : registry.categories())
    if (keys.count(c.key)) {
      out.categories.push_back(&c);
      out.sensitive = out.sensitive || c.sensitive;
    }
  // This preset is sensitive even if none of its categories is flagged.
  out.sensitive = out.sensitive || out.preset == "factory_reset";
  return out;
}

std::optional<http::Response> refuse_non_admin(api::RouteContext& rc) {
  if (exercise::refuse_without(rc, "settings.data.clear"))
    return exercise::refusal(403, "admin_only");
  return std::nullopt;
}

json count_selection(db::Connection& conn, const schema::Schema& s, const Selection& selection,
                     long long& total) {
  json counts = json::object();
  total = 0;
  for (const Category* c : selection.categories) {
    long long n = 0;
    for (const auto& t : c->targets) n += count_target(conn, s, t);
    counts[c->key] = n;
    total += n;
  }
  return counts;
}

}  // namespace qz::clear_db
