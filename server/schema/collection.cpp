/*
 * Turns a collection's exported JSON into its in-memory definition and back, and answers lookups
 * over the loaded collections. An import starts from a copy of the existing collection, or from an
 * empty one, lays the given members over it, parses the fields and then adds the built-in ones
 * that are missing. Most faults are gathered by member and thrown together at the end, so a caller
 * sees them in one answer. Schema's field and table lookups go through `find`, which accepts an id
 * or a name.
 */
#include "server/schema/collection.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/ids.h"

namespace qz::schema {

using nlohmann::json;

namespace {

// Same order as RuleKind, since both this array and Collection::rules are indexed by position;
// reordering one alone would attach rules to the wrong action.
const char* kRuleNames[5] = {"listRule", "viewRule", "createRule", "updateRule", "deleteRule"};
// Types accepted on import. "editor" is accepted here but stored as "text".
const std::set<std::string> kFieldTypes = {"text",   "number",   "bool",     "email",  "url",
                                           "editor", "date",     "autodate", "select", "json",
                                           "file",   "relation", "password"};
// Members of a field that are not type options.
const std::set<std::string> kFieldCommon = {"id",     "name",     "type",       "system",
                                            "hidden", "required", "presentable"};

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The id is put together before `name` and `type` are moved from; swapping those lines would build
// it from emptied strings.
Field make_field(std::string name, std::string type, json options, bool system, bool hidden,
                 bool required) {
  Field f;
  f.id = type + "_" + name;
  f.name = std::move(name);
  f.type = std::move(type);
  f.options = std::move(options);
  f.system = system;
  f.hidden = hidden;
  f.required = required;
  return f;
}

// Reads one field without judging its type or name; the caller does that. Only a non-object is
// refused here, at once.
Field parse_field(const json& j, const Collection* existing) {
  if (!j.is_object()) throw bad_request("Invalid field.");
  Field f;
  f.name = j.value("name", "");
  f.type = j.value("type", "");
  f.id = j.value("id", "");
  if (existing && !f.id.empty()) {
    // keep nothing else: the new definition replaces the old one
  }
  // A field sent without an id takes the id of the existing field of the same name, so it still
  // counts as that field; a new name gets a generated id.
  if (f.id.empty() && existing) {
    if (const Field* old = existing->field(f.name)) f.id = old->id;
  }
  if (f.id.empty()) f.id = f.type + random_id(10);
  f.system = j.value("system", false);
  f.hidden = j.value("hidden", false);
  f.required = j.value("required", false);
  // Whatever isn't a common member is taken as a type option, unknown keys included.
  for (auto& [k, v] : j.items()) {
    if (!kFieldCommon.count(k)) f.options[k] = v;
  }
  // Older exports nest the type's settings under "options".
  if (auto it = j.find("options"); it != j.end() && it->is_object()) {
    // The loop above has also copied "options" itself as an option, so it is removed before its
    // content is flattened. Nested values win: {"max": 5, "options": {"max": 9}} ends with max 9.
    f.options.erase("options");
    for (auto& [k, v] : it->items()) f.options[k] = v;
  }
  return f;
}

// Matches by name only: a field already present stays as it is, even if its type or settings
// differ from `f`.
void ensure_field(Collection& c, Field f, bool front = false) {
  if (c.field(f.name)) return;
  if (front)
    c.fields.insert(c.fields.begin(), std::move(f));
  else
    c.fields.push_back(std::move(f));
}

// Safe to run on a complete collection, as present fields are skipped. The fixed ids replace the
// ones make_field derives, so these fields have the same id in every collection they are added to.
void ensure_system_fields(Collection& c) {
  Field id = make_field("id", "text",
                        {{"primaryKey", true},
                         {"autogeneratePattern", "[a-z0-9]{15}"},
                         {"pattern", "^[a-z0-9]+$"},
                         {"min", 15},
                         {"max", 15}},
                        true, false, true);
  id.id = "text3208210256";
  ensure_field(c, id, true);
  if (c.is_auth()) {
    Field pw = make_field("password", "password", {{"min", 8}, {"cost", 10}}, true, true, true);
    pw.id = "password901924565";
    ensure_field(c, pw);
    Field tk = make_field("tokenKey", "text",
                          {{"autogeneratePattern", "[a-zA-Z0-9]{50}"}, {"min", 30}, {"max", 60}},
                          true, true, true);
    tk.id = "text2504183744";
    ensure_field(c, tk);
    Field email = make_field("email", "email", json::object(), true, false, true);
    email.id = "email3885137012";
    ensure_field(c, email);
    Field ev = make_field("emailVisibility", "bool", json::object(), true, false, false);
    ev.id = "bool1547992806";
    ensure_field(c, ev);
    Field verified = make_field("verified", "bool", json::object(), true, false, false);
    verified.id = "bool256245529";
    ensure_field(c, verified);
  }
  // Not marked as system, so an update whose field list leaves out `created` or `updated` doesn't
  // carry the old one over; it is added again here with these settings.
  Field created = make_field("created", "autodate", {{"onCreate", true}, {"onUpdate", false}},
                             false, false, false);
  created.id = "autodate2990389176";
  ensure_field(c, created);
  Field updated = make_field("updated", "autodate", {{"onCreate", true}, {"onUpdate", true}}, false,
                             false, false);
  updated.id = "autodate3332085495";
  ensure_field(c, updated);
}

}  // namespace

int Field::max_select() const { return option<int>("maxSelect", 1); }

// A select with maxSelect 3 holds a list; with maxSelect 1 or none it holds a single value. Other
// types are single whatever their maxSelect.
bool Field::multiple() const {
  return (type == "select" || type == "relation" || type == "file") && max_select() > 1;
}

query::FieldKind Field::kind() const {
  using K = query::FieldKind;
  if (type == "number") return K::Number;
  if (type == "bool") return K::Bool;
  if (type == "email") return K::Email;
  if (type == "url") return K::Url;
  if (type == "date") return K::Date;
  if (type == "autodate") return K::Autodate;
  if (type == "select") return K::Select;
  if (type == "json") return K::Json;
  if (type == "file") return K::File;
  if (type == "relation") return K::Relation;
  if (type == "password") return K::Password;
  return K::Text;
}

// The list check comes first, so a multiple select starts as [] while a single one falls through
// to "".
json Field::zero_value() const {
  if (multiple()) return json::array();
  if (type == "number") return 0;
  if (type == "bool") return false;
  if (type == "json") return nullptr;
  return "";
}

// Options are laid down first, so an option named like a common member can't override the real
// one.
json Field::to_json() const {
  json j = options;
  j["id"] = id;
  j["name"] = name;
  j["type"] = type;
  j["system"] = system;
  j["hidden"] = hidden;
  j["required"] = required;
  if (!j.contains("presentable")) j["presentable"] = false;
  return j;
}

const Field* Collection::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

json Collection::to_json() const {
  json j = {{"id", id},           {"name", name},       {"type", type},      {"system", system},
            {"indexes", indexes}, {"created", created}, {"updated", updated}};
  json fs = json::array();
  for (const auto& f : fields) fs.push_back(f.to_json());
  j["fields"] = fs;
  // An unset rule is exported as null and an empty one as "", which keeps the two apart when the
  // result is imported again.
  for (int i = 0; i < 5; ++i) j[kRuleNames[i]] = rules[i] ? json(*rules[i]) : json(nullptr);
  if (is_auth()) {
    // Defaults first, then the stored options replace them member by member without merging: a
    // stored passwordAuth holding only "enabled" is exported without identityFields.
    j["authRule"] = "";
    j["manageRule"] = nullptr;
    j["passwordAuth"] = {{"enabled", true}, {"identityFields", {"email"}}};
    j["authToken"] = {{"duration", 1209600}};
    for (auto& [k, v] : auth_options.items()) j[k] = v;
  }
  return j;
}

Collection collection_from_json(const json& j, const Collection* existing) {
  if (!j.is_object()) throw bad_request("Failed to load the collection data.");
  // Working on a copy keeps members the JSON leaves out and leaves `existing` untouched if this
  // throws. On an update, an id or creation time in the JSON is ignored.
  Collection c = existing ? *existing : Collection{};
  json errors = json::object();
  if (!existing) {
    c.id = j.value("id", "");
    if (c.id.empty()) c.id = "pbc_" + random_id(10);
    c.type = j.value("type", "base");
    c.created = now_datetime();
  } else if (j.contains("type") && j["type"] != c.type) {
    errors["type"] =
        field_error("validation_collection_type_change", "Collection type cannot be changed.");
  }
  if (j.contains("name")) c.name = j.value("name", "");
  c.updated = now_datetime();
  if (c.type != "base" && c.type != "auth")
    errors["type"] = field_error("validation_in_invalid", "Must be a valid value.");
  if (!is_valid_name(c.name))
    errors["name"] = field_error("validation_invalid_name", "Invalid collection name.");
  // A missing rule keeps its current value, whereas null or any other non-string clears it.
  for (int i = 0; i < 5; ++i) {
    if (j.contains(kRuleNames[i])) {
      const auto& r = j[kRuleNames[i]];
      c.rules[i] = r.is_string() ? std::optional<std::string>(r.get<std::string>()) : std::nullopt;
    }
  }
  // The given list replaces the old one whole. A value that isn't an array leaves no indexes, and
  // entries that aren't strings are dropped.
  if (j.contains("indexes")) {
    c.indexes.clear();
    if (j["indexes"].is_array())
      for (const auto& ix : j["indexes"])
        if (ix.is_string()) c.indexes.push_back(ix.get<std::string>());
  }
  for (const char* k : {"passwordAuth", "authToken", "authRule", "manageRule"})
    if (j.contains(k)) c.auth_options[k] = j[k];
  // Accept both the current "fields" and the older "schema" member.
  const json* fields = nullptr;
  if (j.contains("fields"))
    fields = &j["fields"];
  else if (j.contains("schema"))
    fields = &j["schema"];
  if (fields) {
    if (!fields->is_array()) {
      errors["fields"] = field_error("validation_invalid_fields", "Invalid fields.");
    } else {
      // `names` catches duplicates within the list and later tells which system fields were sent.
      std::vector<Field> parsed;
      std::set<std::string> names;
      for (const auto& fj : *fields) {
        Field f = parse_field(fj, existing);
        if (!kFieldTypes.count(f.type) || !is_valid_name(f.name) || names.count(f.name)) {
          // Every invalid field writes to the same member, so only the last one is reported.
          errors["fields"] =
              field_error("validation_invalid_field", "Invalid field \"" + f.name + "\".");
          continue;
        }
        if (f.type == "editor") f.type = "text";
        if (f.type == "password" && c.type != "auth") {
          errors["fields"] = field_error("validation_invalid_field",
                                         "Password fields belong to auth collections.");
        }
        names.insert(f.name);
        parsed.push_back(std::move(f));
      }
      // System fields survive an update that leaves them out.
      if (existing) {
        // Compared by name; the old definition is carried over unchanged, after the fields that
        // were sent.
        for (const auto& old : existing->fields)
          if (old.system && !names.count(old.name)) parsed.push_back(old);
      }
      c.fields = std::move(parsed);
    }
  }
  // Has to follow the replacement of the field list, which would otherwise discard what is added
  // here.
  ensure_system_fields(c);
  if (!errors.empty()) throw bad_request("Failed to create or update the collection.", errors);
  return c;
}

// The atomic increment gives each caller a different number even when threads build schemas at
// once; the first is 1.
std::uint64_t Schema::next_serial() {
  static std::atomic<std::uint64_t> serials{0};
  return ++serials;
}

// Ids are tried across all collections before any name, so a collection named like another's id
// can't hide that one. Ids must match exactly. The pointer is into `collections` and doesn't
// outlive a change to it.
const Collection* Schema::find(std::string_view key) const {
  for (const auto& c : collections)
    if (c.id == key) return &c;
  for (const auto& c : collections)
    if (iequals(c.name, key)) return &c;
  return nullptr;
}

std::optional<std::vector<query::FieldRef>> Schema::fields(std::string_view collection) const {
  const Collection* c = find(collection);
  if (!c) return std::nullopt;
  std::vector<query::FieldRef> out;
  for (const auto& f : c->fields) {
    query::FieldRef ref{f.name, f.kind(), f.multiple(), {}};
    if (f.type == "relation") {
      // The option may hold an id or a name; either becomes the target's name. An unknown target
      // is passed on as written.
      const Collection* target = find(f.option<std::string>("collectionId", ""));
      ref.relation_collection = target ? target->name : f.option<std::string>("collectionId", "");
    }
    out.push_back(std::move(ref));
  }
  return out;
}

// Gives the stored spelling, so "Orders" becomes "orders" if the collection is named that way; an
// unknown name comes back unchanged.
std::string Schema::table_name(std::string_view collection) const {
  const Collection* c = find(collection);
  return c ? c->name : std::string(collection);
}

// Accepts 1 to 100 letters, digits or underscores, not starting with a digit: "orders_2" passes,
// "2_orders" doesn't. The empty check also makes reading name[0] below valid.
bool is_valid_name(const std::string& name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (!ok) return false;
  }
  return !std::isdigit(static_cast<unsigned char>(name[0]));
}

}  // namespace qz::schema
