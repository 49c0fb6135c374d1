/*
 * Hooks that keep kitchen routing consistent as stations and printers are saved or deleted.
 * Station codes are normalised before the write, and other defaults are cleared after it, once the
 * saved row has its id. Deletes are checked against a table of plain id fields, so guarding a
 * further field takes one more row there.
 */
#include "server/printing/printing_hooks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "server/api/fields.h"
#include "server/records/records.h"

namespace qz::printing {

using nlohmann::json;

namespace {

constexpr const char* kStations = "kitchen_stations";
constexpr const char* kPrinters = "settings_printers";

// One field that can hold an id: `field` of `collection` names a record of `target`.
struct Reference {
  const char* target;
  const char* collection;
  const char* field;
};

// Plain id fields, not relations, so the server's own guard of relations does not see them.
constexpr Reference kReferences[] = {
    {kPrinters, kStations, "printer_id"},          {kPrinters, "categories", "printerId"},
    {kPrinters, "products", "kitchen_printer_id"}, {kStations, "categories", "stationId"},
    {kStations, "products", "kitchen_station_id"},
};

// Table and column names cannot be bound as parameters, so they are quoted; the id is bound. One
// matching row is enough.
bool referenced(db::Connection& conn, const Reference& ref, const std::string& id) {
  auto st = conn.prepare("SELECT 1 FROM " + db::quote_identifier(ref.collection) + " WHERE " +
                         db::quote_identifier(ref.field) + " = ? LIMIT 1");
  st.bind(1, id);
  return st.step();
}

// Trims both ends and upper-cases, so " k1 " is stored as "K1"; text of blanks alone becomes
// empty.
std::string trimmed_upper(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void normalise_code(db::HookContext& hc) {
  if (hc.record.contains("code") && hc.record["code"].is_string())
    hc.record["code"] = trimmed_upper(hc.record["code"].get<std::string>());
}

// Runs inside the saving transaction, so two stations saved as default at once end with one.
void clear_other_defaults(db::HookContext& hc) {
  // Saves that do not set a default end here. That also stops any round in which the updates
  // below, which write false, set off this hook again.
  if (hc.record.value("is_default", false) != true) return;
  auto s = hc.store->schema();
  const schema::Collection* stations = s->find(kStations);
  if (!stations) return;
  auto st = hc.ctx.conn.prepare("SELECT id FROM " + std::string(kStations) +
                                " WHERE is_default = 1 AND id != ?");
  st.bind(1, api::text_field(hc.record, "id"));
  // The ids are collected first, so the query is not still stepping through rows while the updates
  // change the very column it filters on.
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  for (const auto& id : ids)
    records::update_record(hc.ctx, *hc.store, *s, *stations, id, {{"is_default", false}},
                           records::server_requester());
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  hooks.on(kStations, db::HookEvent::BeforeCreate, normalise_code);
  hooks.on(kStations, db::HookEvent::BeforeUpdate, normalise_code);
  hooks.on(kStations, db::HookEvent::AfterCreate, clear_other_defaults);
  hooks.on(kStations, db::HookEvent::AfterUpdate, clear_other_defaults);

  // Grouped by target so that each gets one delete hook, which can name all the collections still
  // holding the record instead of stopping at the first.
  std::map<std::string, std::vector<Reference>> by_target;
  for (const auto& ref : kReferences) by_target[ref.target].push_back(ref);
  for (const auto& [target, refs] : by_target) {
    // `refs` is captured by copy because `by_target` is gone once this function returns, while the
    // hook lives on.
    hooks.on(target, db::HookEvent::BeforeDelete, [refs](db::HookContext& hc) {
      std::string id = api::text_field(hc.record, "id");
      std::vector<std::string> holders;
      // A collection already found is not queried again, so it is named once even if several of
      // its fields point at the target.
      for (const auto& ref : refs)
        if (std::find(holders.begin(), holders.end(), ref.collection) == holders.end() &&
            referenced(hc.ctx.conn, ref, id))
          holders.push_back(ref.collection);
      if (!holders.empty()) records::refuse_referenced_delete(holders);
    });
  }
}

}  // namespace qz::printing
