/*
 * Turns collection definitions into SQLite tables and indexes and keeps each definition as JSON in
 * _collections. ensure_system_tables must come first, as load_schema and save_collection use the
 * tables it makes; on a new database it seeds the superusers collection through save_collection.
 * Saving checks relations, rules and the name, then creates or alters the table, matching old and
 * new fields by id so that a rename keeps its data. Index texts are parsed and written out afresh.
 */
#include "server/db/ddl.h"

#include <regex>

#include "server/core/api_error.h"
#include "server/core/clock.h"

namespace qz::db {

using nlohmann::json;
using schema::Collection;
using schema::collection_from_json;
using schema::Field;
using schema::kSuperusers;
using schema::Schema;
using schema::SchemaPtr;

namespace {

// The value a column holds when nothing was written. It must not be SQL NULL, since SQLite refuses
// to add a NOT NULL column with a null default. The multiple test comes first because such a field
// holds an array whatever its type.
std::string zero_sql(const Field& f) {
  if (f.multiple()) return "'[]'";
  if (f.type == "number" || f.type == "bool") return "0";
  if (f.type == "json") return "'null'";
  return "''";
}

std::string create_table_sql(const Collection& col, const std::string& table) {
  std::string sql = "CREATE TABLE " + quote_identifier(table) + " (";
  bool first = true;
  for (const auto& f : col.fields) {
    if (!first) sql += ", ";
    first = false;
    sql += quote_identifier(f.name) + " " + column_definition(f);
  }
  return sql + ")";
}

void create_indexes(db::Connection& c, const Collection& col) {
  for (const auto& text : col.indexes) {
    auto ix = parse_index(text);
    json err = {{"indexes", field_error("validation_invalid_index", "Invalid index: " + text)}};
    if (!ix) throw bad_request("Failed to create or update the collection.", err);
    for (const auto& [column, suffix] : ix->columns)
      if (!col.field(column)) throw bad_request("Failed to create or update the collection.", err);
    // Uses the collection's name, not the table in the text, so an index text still works after
    // the collection is renamed.
    c.exec(index_sql(*ix, col.name));
  }
}

void drop_indexes(db::Connection& c, const Collection& col) {
  for (const auto& text : col.indexes)
    if (auto ix = parse_index(text)) c.exec("DROP INDEX IF EXISTS " + quote_identifier(ix->name));
}

const Field* by_id(const Collection& col, const std::string& id) {
  for (const auto& f : col.fields)
    if (f.id == id) return &f;
  return nullptr;
}

// The expression that carries an old column into the rebuilt table.
std::string carry_expression(const Field& from, const Field& to) {
  std::string col = quote_identifier(from.name);
  if (from.multiple() == to.multiple()) {
    if (from.type == to.type) return col;
    // SQLite casts by the leading number: '12.5' becomes 12.5 and 'abc' becomes 0.
    if (to.type == "number") return "COALESCE(CAST(" + col + " AS NUMERIC), 0)";
    // Only 1, '1' and 'true' carry over as true; 'yes' or 2 becomes 0.
    if (to.type == "bool") return "CASE WHEN " + col + " IN (1, 'true', '1') THEN 1 ELSE 0 END";
    return "COALESCE(CAST(" + col + " AS TEXT), '')";
  }
  // A single value becomes a list of one, so 'a1' turns into ["a1"], and empty text becomes an
  // empty list.
  if (to.multiple())
    return "CASE WHEN COALESCE(" + col + ", '') = '' THEN '[]' ELSE json_array(" + col + ") END";
  // Only the first entry survives: ["a1","b2"] becomes 'a1'. An empty list extracts as NULL, which
  // COALESCE turns into empty text.
  return "COALESCE(json_extract(" + col + ", '$[0]'), '')";
}

void store_definition(db::Connection& c, const Collection& col) {
  // On an existing id only the name, the data and the updated date are replaced; the type, system
  // and created columns keep their first values.
  c.run(
      "INSERT INTO _collections (id, name, type, system, data, created, updated) VALUES "
      "(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name, data = "
      "excluded.data, updated = excluded.updated",
      {col.id, col.name, col.type, int64_t{col.system}, col.to_json().dump(), col.created,
       col.updated});
}

}  // namespace

std::string column_definition(const Field& f) {
  // The id has no default, so an insert must supply it.
  if (f.name == "id") return "TEXT PRIMARY KEY NOT NULL";
  std::string type = "TEXT";
  if (f.multiple() || f.type == "json")
    type = "JSON";
  else if (f.type == "number")
    type = "NUMERIC";
  else if (f.type == "bool")
    type = "BOOLEAN";
  return type + " DEFAULT " + zero_sql(f) + " NOT NULL";
}

void ensure_system_tables(db::Connection& c) {
  c.exec(
      "CREATE TABLE IF NOT EXISTS _collections (id TEXT PRIMARY KEY NOT NULL, name TEXT UNIQUE "
      "NOT NULL COLLATE NOCASE, type TEXT NOT NULL, system BOOLEAN NOT NULL DEFAULT 0, data JSON "
      "NOT NULL, created TEXT NOT NULL, updated TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS _migrations (file TEXT PRIMARY KEY NOT NULL, applied TEXT NOT "
      "NULL);");
  auto st = c.prepare("SELECT 1 FROM _collections WHERE name = ?");
  st.bind(1, std::string(kSuperusers));
  if (st.step()) return;
  // The field list is empty while the indexes name email and tokenKey, and create_indexes refuses
  // unknown columns, so collection_from_json has to supply both fields.
  json def = {{"id", "pbc_3142635823"},
              {"name", kSuperusers},
              {"type", "auth"},
              {"system", true},
              {"fields", json::array()},
              {"indexes",
               {"CREATE UNIQUE INDEX `idx_email_pbc_3142635823` ON `_superusers` "
                "(`email` COLLATE NOCASE)",
                "CREATE UNIQUE INDEX `idx_tokenKey_pbc_3142635823` ON `_superusers` "
                "(`tokenKey`)"}}};
  Collection su = collection_from_json(def, nullptr);
  su.system = true;
  Schema empty;
  save_collection(c, empty, su, nullptr);
}

SchemaPtr load_schema(db::Connection& c) {
  auto schema = std::make_shared<Schema>();
  auto st = c.prepare("SELECT data, system FROM _collections ORDER BY created, name");
  while (st.step()) {
    Collection col = collection_from_json(json::parse(st.text(0)), nullptr);
    col.system = st.integer(1) != 0;
    // collection_from_json stamps fresh dates; the stored ones win.
    auto j = json::parse(st.text(0));
    col.created = j.value("created", col.created);
    col.updated = j.value("updated", col.updated);
    schema->collections.push_back(std::move(col));
  }
  return schema;
}

// Needs a transaction around it: create_indexes can still throw after the table was created or
// rebuilt. `schema` is the state before this save, and a null `old` means a new collection.
void save_collection(db::Connection& c, const Schema& schema, const Collection& col,
                     const Collection* old) {
  // Relations must point at a known collection.
  for (const auto& f : col.fields) {
    if (f.type != "relation") continue;
    std::string target = f.option<std::string>("collectionId", "");
    // A collection may point at itself, by id or name, though a new one is not in the schema yet.
    if (!schema.find(target) && target != col.id && target != col.name)
      throw bad_request(
          "Failed to create or update the collection.",
          {{"fields", field_error("validation_missing_rel_collection",
                                  "Unknown related collection \"" + target + "\".")}});
  }
  // A rule that does not translate would refuse every request later; refuse it now.
  {
    // Rules are translated against a copy of the schema with this version swapped in, so they may
    // use fields added in the same save. The probe request is empty; only whether translation
    // succeeds matters.
    Schema with = schema;
    std::erase_if(with.collections, [&](const Collection& x) { return x.id == col.id; });
    with.collections.push_back(col);
    static const char* kRuleMembers[5] = {"listRule", "viewRule", "createRule", "updateRule",
                                          "deleteRule"};
    query::RequestInfo probe;
    probe.auth = nullptr;
    probe.body = json::object();
    probe.query = json::object();
    probe.headers = json::object();
    for (int i = 0; i < 5; ++i) {
      if (!col.rules[i] || col.rules[i]->empty()) continue;
      auto r = query::translate_filter(*col.rules[i], col.name, "r", with, probe);
      if (auto* err = std::get_if<query::QueryError>(&r))
        throw bad_request("Failed to create or update the collection.",
                          {{kRuleMembers[i], field_error("validation_invalid_rule",
                                                         "Invalid rule: " + err->message)}});
    }
  }
  if (const Collection* other = schema.find(col.name); other && other->id != col.id)
    throw bad_request(
        "Failed to create or update the collection.",
        {{"name", field_error("validation_collection_name_exists",
                              "Collection name must be unique (case insensitive).")}});
  if (!old) {
    c.exec(create_table_sql(col, col.name));
    create_indexes(c, col);
    store_definition(c, col);
    return;
  }
  // Must come before the new indexes: index names are shared across a SQLite database, and
  // index_sql says IF NOT EXISTS, so a changed index under its old name would be skipped.
  drop_indexes(c, *old);
  if (old->name != col.name)
    c.exec("ALTER TABLE " + quote_identifier(old->name) + " RENAME TO " +
           quote_identifier(col.name));
  bool rebuild = false;
  // A field that is gone, renamed, retyped or switched between one and many values forces a
  // rebuild. Fields that are only added go in by ADD COLUMN, and existing rows take the default.
  for (const auto& of : old->fields) {
    const Field* nf = by_id(col, of.id);
    if (!nf || nf->name != of.name || nf->type != of.type || nf->multiple() != of.multiple())
      rebuild = true;
  }
  if (!rebuild) {
    for (const auto& nf : col.fields)
      if (!by_id(*old, nf.id))
        c.exec("ALTER TABLE " + quote_identifier(col.name) + " ADD COLUMN " +
               quote_identifier(nf.name) + " " + column_definition(nf));
  } else {
    // SQLite cannot drop an indexed column or change a type in place: copy into a new table.
    std::string tmp = "_qz_rebuild_" + col.name;
    c.exec(create_table_sql(col, tmp));
    std::string to_cols, from_exprs;
    // The two lists grow together, so each expression lands in its own column. A field with no old
    // counterpart stays out of both and takes its default.
    for (const auto& nf : col.fields) {
      const Field* of = by_id(*old, nf.id);
      if (!of) continue;
      if (!to_cols.empty()) {
        to_cols += ", ";
        from_exprs += ", ";
      }
      to_cols += quote_identifier(nf.name);
      from_exprs += carry_expression(*of, nf);
    }
    c.exec("INSERT INTO " + quote_identifier(tmp) + " (" + to_cols + ") SELECT " + from_exprs +
           " FROM " + quote_identifier(col.name));
    c.exec("DROP TABLE " + quote_identifier(col.name));
    c.exec("ALTER TABLE " + quote_identifier(tmp) + " RENAME TO " + quote_identifier(col.name));
  }
  create_indexes(c, col);
  store_definition(c, col);
}

void drop_collection(db::Connection& c, const Collection& col) {
  // SQLite drops a table's indexes along with it, so they need no step of their own.
  c.exec("DROP TABLE IF EXISTS " + quote_identifier(col.name));
  c.run("DELETE FROM _collections WHERE id = ?", {col.id});
}

// Accepts plain columns with an optional COLLATE NOCASE and ASC or DESC; expressions, other
// collations and WHERE clauses give nullopt. Group 1 is UNIQUE, 3 the index name and 4 the column
// list, while the table name is matched but not kept.
std::optional<IndexSpec> parse_index(std::string_view sql) {
  static const std::regex head(
      R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+(IF\s+NOT\s+EXISTS\s+)?[`"\[]?(\w+)[`"\]]?\s+ON\s+[`"\[]?\w+[`"\]]?\s*\((.*)\)\s*;?\s*$)",
      std::regex::icase);
  static const std::regex column(
      R"(^\s*[`"\[]?(\w+)[`"\]]?\s*((COLLATE\s+NOCASE)?\s*(ASC|DESC)?)\s*$)", std::regex::icase);
  std::string text(sql);
  std::smatch m;
  if (!std::regex_match(text, m, head)) return std::nullopt;
  IndexSpec ix;
  ix.unique = m[1].matched;
  ix.name = m[3];
  std::string cols = m[4];
  std::size_t start = 0;
  // The bound includes the end so that a trailing comma is caught: for 'a,' the last part starts
  // at 2, is empty, and fails the column pattern.
  while (start <= cols.size()) {
    std::size_t comma = cols.find(',', start);
    std::string part =
        cols.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::smatch cm;
    if (!std::regex_match(part, cm, column)) return std::nullopt;
    std::string suffix = cm[2];
    for (auto& ch : suffix) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ix.columns.emplace_back(cm[1], suffix);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (ix.columns.empty()) return std::nullopt;
  return ix;
}

std::string index_sql(const IndexSpec& ix, const std::string& table) {
  std::string sql = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                    quote_identifier(ix.name) + " ON " + quote_identifier(table) + " (";
  for (std::size_t i = 0; i < ix.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += quote_identifier(ix.columns[i].first);
    if (!ix.columns[i].second.empty()) sql += " " + ix.columns[i].second;
  }
  return sql + ")";
}

}  // namespace qz::db
