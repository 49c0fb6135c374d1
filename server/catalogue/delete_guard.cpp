#include "server/catalogue/delete_guard.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "server/records/records.h"

namespace qz::catalogue {

using nlohmann::json;

namespace {

enum class Holds {
  // A text field naming the record by id, or by name as older products name their category.
  IdOrName,
  // A JSON list of ids.
  IdList,
};

struct Reference {
  const char* target;
  const char* collection;
  const char* field;
  Holds holds;
};

// Products' `category` is plain text, not a relation, so the server's own guard of required
// relations does not see it.
constexpr Reference kReferences[] = {
    {"categories", "products", "category", Holds::IdOrName},
    {"supplements", "products", "supplement_ids", Holds::IdList},
};

bool list_names(const json& value, const std::string& id) {
  if (value.is_string()) {
    // A list sent as JSON text inside a JSON field is stored as that text.
    json inner = json::parse(value.get<std::string>(), nullptr, false);
    return inner.is_array() && list_names(inner, id);
  }
  if (!value.is_array()) return false;
  for (const auto& item : value)
    if (item.is_string() && item.get<std::string>() == id) return true;
  return false;
}

bool referenced(db::Connection& conn, const Reference& ref, const json& record) {
  std::string id = record.value("id", "");
  std::string table = db::quote_identifier(ref.collection);
  std::string column = db::quote_identifier(ref.field);
  if (ref.holds == Holds::IdOrName) {
    std::string name = record.value("name", "");
    auto st = conn.prepare("SELECT 1 FROM " + table + " WHERE " + column + " = ? OR (" + column +
                           " = ? AND ? != '') LIMIT 1");
    st.bind(1, id);
    st.bind(2, name);
    st.bind(3, name);
    return st.step();
  }
  // The text search only narrows the rows; the parsed list decides.
  auto st =
      conn.prepare("SELECT " + column + " FROM " + table + " WHERE instr(" + column + ", ?) > 0");
  st.bind(1, id);
  while (st.step())
    if (list_names(json::parse(st.text(0), nullptr, false), id)) return true;
  return false;
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  std::map<std::string, std::vector<Reference>> by_target;
  for (const auto& ref : kReferences) by_target[ref.target].push_back(ref);
  for (const auto& entry : by_target) {
    std::vector<Reference> refs = entry.second;
    hooks.on(entry.first, db::HookEvent::BeforeDelete, [refs](db::HookContext& hc) {
      std::vector<std::string> holders;
      for (const auto& ref : refs)
        if (std::find(holders.begin(), holders.end(), ref.collection) == holders.end() &&
            referenced(hc.ctx.conn, ref, hc.record))
          holders.push_back(ref.collection);
      if (!holders.empty()) records::refuse_referenced_delete(holders);
    });
  }
}

}  // namespace qz::catalogue
