/*
 * Reads the stored kioskSettings object, applies the submitted keys to it and writes the whole
 * object back as an ordinary record update. The merge is one level deep: a submitted value
 * replaces the stored one under its key entirely, nested objects included.
 */
#include "server/settings/kiosk_keys.h"

#include "server/core/api_error.h"
#include "server/records/records.h"

namespace qz::settings {

namespace {

using nlohmann::json;

http::Response merge_kiosk_keys(api::RouteContext& rc) {
  const json* keys = rc.body.is_object() && rc.body.contains("keys") ? &rc.body["keys"] : nullptr;
  if (!keys || !keys->is_object())
    throw coded_error(400, "invalid_request", "keys must be an object.", "keys");
  auto s = rc.store.schema();
  const auto& settings = records::collection(rc.store, "settings");
  // The row with the lowest rowid is taken as the settings record; an empty table ends in the 404
  // below.
  auto st = rc.conn.prepare("SELECT id FROM settings ORDER BY rowid LIMIT 1");
  std::string id = st.step() ? st.text(0) : "";
  if (id.empty()) throw coded_error(404, "settings_missing", "There is no settings record yet.");
  json kiosk = json::object();
  auto stored = records::find_record(rc.conn, settings, id);
  if (stored && stored->contains("kioskSettings") && (*stored)["kioskSettings"].is_object())
    kiosk = (*stored)["kioskSettings"];
  // With {a: 1, b: 2} stored, sending {b: null, c: 3} leaves {a: 1, c: 3}. Erasing an absent key
  // changes nothing.
  for (const auto& [key, value] : keys->items()) {
    if (value.is_null())
      kiosk.erase(key);
    else
      kiosk[key] = value;
  }
  auto written = records::update_record(*rc.write, rc.store, *s, settings, id,
                                        {{"kioskSettings", kiosk}}, rc.requester());
  return http::Response::json(200,
                              records::public_record(settings, written.record, rc.requester()));
}

}  // namespace

void add_kiosk_key_routes(api::Routes& routes) {
  routes.add("POST", "/api/settings/kiosk-keys", api::TxMode::Write, merge_kiosk_keys);
}

}  // namespace qz::settings
