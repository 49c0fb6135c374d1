#include <set>

#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/query/datetime.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::records {

using db::quote_identifier;

db::Value stored_value(const schema::Field& f, const json& v) {
  if (f.multiple() || f.type == "json") return v.dump();
  if (f.type == "bool") return int64_t{v.is_boolean() && v.get<bool>()};
  if (f.type == "number") {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return v.get<double>();
    return int64_t{0};
  }
  if (v.is_string()) return v.get<std::string>();
  return std::string();
}

namespace {

// "UNIQUE constraint failed: users.email, users.name" -> field errors.
[[noreturn]] void throw_unique(const db::SqliteError& e, bool creating) {
  json data = json::object();
  std::string msg = e.what();
  auto colon = msg.find(':');
  std::string rest = colon == std::string::npos ? "" : msg.substr(colon + 1);
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t comma = rest.find(',', start);
    std::string part =
        rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    auto dot = part.rfind('.');
    std::string column = dot == std::string::npos ? part : part.substr(dot + 1);
    std::erase_if(column, [](char c) { return c == ' '; });
    if (!column.empty())
      data[column] = field_error("validation_not_unique", "Value must be unique.");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  throw bad_request(creating ? "Failed to create record." : "Failed to update record.", data);
}

void check_relations(db::Connection& conn, const Schema& s, const Collection& c,
                     const json& values) {
  json errors = json::object();
  for (const auto& f : c.fields) {
    if (f.type != "relation") continue;
    const json& v = values[f.name];
    json ids = v.is_array() ? v
                            : (v.is_string() && !v.get<std::string>().empty() ? json::array({v})
                                                                              : json::array());
    if (ids.empty()) continue;
    const Collection* target = s.find(f.option<std::string>("collectionId", ""));
    if (!target) {
      errors[f.name] = field_error("validation_missing_rel_records",
                                   "Failed to find all relation records with the provided ids.");
      continue;
    }
    auto st = conn.prepare("SELECT COUNT(DISTINCT id) FROM " + quote_identifier(target->name) +
                           " WHERE id IN (SELECT value FROM json_each(?))");
    st.bind(1, ids.dump());
    st.step();
    if (st.integer(0) != static_cast<int64_t>(ids.size()))
      errors[f.name] = field_error("validation_missing_rel_records",
                                   "Failed to find all relation records with the provided ids.");
  }
  if (!errors.empty()) throw bad_request("Failed to save the record.", errors);
}

void write_row(db::Connection& conn, const Collection& c, const json& values, bool creating) {
  std::vector<db::Value> params;
  std::string sql;
  if (creating) {
    std::string cols, marks;
    for (const auto& f : c.fields) {
      if (!cols.empty()) {
        cols += ", ";
        marks += ", ";
      }
      cols += quote_identifier(f.name);
      marks += "?";
      params.push_back(stored_value(f, values[f.name]));
    }
    sql = "INSERT INTO " + quote_identifier(c.name) + " (" + cols + ") VALUES (" + marks + ")";
  } else {
    std::string sets;
    for (const auto& f : c.fields) {
      if (f.name == "id") continue;
      if (!sets.empty()) sets += ", ";
      sets += quote_identifier(f.name) + " = ?";
      params.push_back(stored_value(f, values[f.name]));
    }
    sql = "UPDATE " + quote_identifier(c.name) + " SET " + sets + " WHERE id = ?";
    params.emplace_back(std::in_place_type<std::string>, values.value("id", std::string()));
  }
  try {
    conn.run(sql, params);
  } catch (const db::SqliteError& e) {
    if (e.is_unique_violation()) {
      if (creating && std::string(e.what()).ends_with(c.name + ".id"))
        throw bad_request("Failed to create record.",
                          {{"id", field_error("validation_invalid_id",
                                              "The record id is invalid or already exists.")}});
      throw_unique(e, creating);
    }
    throw;
  }
}

// An update's stamp moves on from the stored one even within its millisecond, so that a writer
// naming the `updated` it read (`if_updated`) can never match a later write.
std::string later_than(const std::string& now, const std::string& stored) {
  auto before = query::parse_datetime(stored);
  auto at = query::parse_datetime(now);
  if (!before || !at || *at > *before) return now;
  return query::format_datetime(*before + std::chrono::milliseconds(1));
}

}  // namespace

std::string next_updated(const std::string& stored) { return later_than(now_datetime(), stored); }

namespace {

// The record as reading its row back answers it, from the values just written: every field's
// column was bound from `values` by write_row.
json as_stored(const Collection& c, const json& values) {
  json stored = json::object();
  const json none;
  for (const auto& f : c.fields) {
    auto given = values.find(f.name);
    stored[f.name] = stored_as_read(f, stored_value(f, given != values.end() ? *given : none));
  }
  stored["collectionId"] = c.id;
  stored["collectionName"] = c.name;
  return stored;
}

void stamp_dates(const Collection& c, json& values, bool creating, const json& current) {
  std::string now = now_datetime();
  for (const auto& f : c.fields) {
    if (f.type != "autodate") continue;
    bool on_create = f.option<bool>("onCreate", false),
         on_update = f.option<bool>("onUpdate", false);
    std::string given = values[f.name].is_string() ? values[f.name].get<std::string>() : "";
    bool client_set = !given.empty() && (current.is_null() || given != current.value(f.name, ""));
    if (creating && on_create && !client_set)
      values[f.name] = now;
    else if (!creating && on_update && !client_set)
      values[f.name] = later_than(now, current.contains(f.name) && current[f.name].is_string()
                                           ? current[f.name].get<std::string>()
                                           : "");
  }
}

struct Reference {
  const Collection* collection;
  const schema::Field* field;
};

std::vector<Reference> references_to(const Schema& s, const Collection& c) {
  std::vector<Reference> out;
  for (const auto& other : s.collections)
    for (const auto& f : other.fields)
      if (f.type == "relation") {
        std::string target = f.option<std::string>("collectionId", "");
        if (target == c.id || target == c.name) out.push_back({&other, &f});
      }
  return out;
}

std::vector<std::string> referencing_ids(db::Connection& conn, const Reference& ref,
                                         const std::string& id) {
  std::string col = quote_identifier(ref.field->name);
  std::string sql =
      ref.field->multiple()
          ? "SELECT id FROM " + quote_identifier(ref.collection->name) +
                " WHERE EXISTS (SELECT 1 FROM json_each(" + col + ") WHERE value = ?)"
          : "SELECT id FROM " + quote_identifier(ref.collection->name) + " WHERE " + col + " = ?";
  auto st = conn.prepare(sql);
  st.bind(1, id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

void run_hooks(db::WriteContext& ctx, const db::Store& store, db::HookEvent event,
               const Collection& c, json& record, const json& current, const json& auth,
               const json* body = nullptr) {
  db::HookContext hc{ctx, c.name, record, current, auth, body, &store};
  store.hooks().run(event, hc);
}

void delete_with_relations(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                           const Collection& c, const json& record, std::set<std::string>& seen,
                           const json& auth) {
  std::string id = record.value("id", "");
  if (!seen.insert(c.id + "/" + id).second) return;
  json doomed = record;
  run_hooks(ctx, store, db::HookEvent::BeforeDelete, c, doomed, nullptr, auth);
  auto refs = references_to(s, c);
  // A required reference that does not cascade keeps the record.
  std::vector<std::string> blocking;
  for (const auto& ref : refs) {
    if (ref.field->option<bool>("cascadeDelete", false) || !ref.field->required) continue;
    auto ids = referencing_ids(ctx.conn, ref, id);
    if (ref.collection->id == c.id) std::erase(ids, id);
    if (!ids.empty() &&
        std::find(blocking.begin(), blocking.end(), ref.collection->name) == blocking.end())
      blocking.push_back(ref.collection->name);
  }
  if (!blocking.empty()) refuse_referenced_delete(blocking);
  json before = record;
  // Judged while this record and the records its rules may reach are all still there.
  auto observers = store.prepare_delete(ctx.conn, {"delete", c.name, before});
  for (const auto& ref : refs) {
    if (!ref.field->option<bool>("cascadeDelete", false)) continue;
    for (const auto& other_id : referencing_ids(ctx.conn, ref, id))
      if (auto other = find_record(ctx.conn, *ref.collection, other_id))
        delete_with_relations(ctx, store, s, *ref.collection, *other, seen, auth);
  }
  ctx.conn.run("DELETE FROM " + quote_identifier(c.name) + " WHERE id = ?", {id});
  for (const auto& ref : refs) {
    if (ref.field->option<bool>("cascadeDelete", false)) continue;
    std::string col = quote_identifier(ref.field->name);
    std::string table = quote_identifier(ref.collection->name);
    for (const auto& other_id : referencing_ids(ctx.conn, ref, id)) {
      if (ref.field->multiple())
        ctx.conn.run("UPDATE " + table + " SET " + col +
                         " = (SELECT json_group_array(value) FROM json_each(" + col +
                         ") WHERE value != ?) WHERE id = ?",
                     {id, other_id});
      else
        ctx.conn.run("UPDATE " + table + " SET " + col + " = '' WHERE id = ?", {other_id});
    }
  }
  auto folder = store.storage_dir() / c.id / id;
  std::string name = c.name;
  ctx.after_commit([&store, folder, name, before, observers] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    for (const auto& fn : observers) fn();
    store.publish({"delete", name, before});
  });
  run_hooks(ctx, store, db::HookEvent::AfterDelete, c, doomed, nullptr, auth);
}

}  // namespace

void refuse_referenced_delete(const std::vector<std::string>& collections) {
  std::string names;
  json ri = json::object();
  for (const auto& n : collections) {
    names += (names.empty() ? "" : ", ") + n;
    ri[n] = true;
  }
  throw bad_request(
      "This record cannot be deleted because it is still referenced by " + names + ".",
      {{"ri", ri}});
}

WriteResult create_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const json& body, const Requester& who,
                          const json& file_values) {
  auto cond = rule_condition(s, c, schema::RuleKind::Create, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  json values = prepare_values(s, c, body, nullptr, who.superuser());
  values.update(file_values);
  if (values.value("id", "").empty()) values["id"] = random_id(15);
  if (c.is_auth() && values.value("tokenKey", "").empty()) values["tokenKey"] = random_id(50);
  stamp_dates(c, values, true, nullptr);
  run_hooks(ctx, store, db::HookEvent::BeforeCreate, c, values, nullptr, who.auth, &body);
  check_relations(ctx.conn, s, c, values);
  write_row(ctx.conn, c, values, true);
  std::string id = values["id"];
  if (!record_passes(ctx.conn, s, c, id, *cond)) throw bad_request("Failed to create record.");
  json stored = as_stored(c, values);
  // Registered first so that this record's event precedes those of the hooks' own writes.
  ctx.after_commit([&store, name = c.name, stored] { store.publish({"create", name, stored}); });
  run_hooks(ctx, store, db::HookEvent::AfterCreate, c, stored, nullptr, who.auth, &body);
  return {stored};
}

json insert_as_server(db::WriteContext& ctx, const db::Store& store, const Collection& c,
                      const json& fields) {
  json values = prepare_values(*store.schema(), c, fields, nullptr, true);
  if (values.value("id", "").empty()) values["id"] = random_id(15);
  stamp_dates(c, values, true, nullptr);
  write_row(ctx.conn, c, values, true);
  json stored = as_stored(c, values);
  ctx.after_commit([&store, name = c.name, stored] { store.publish({"create", name, stored}); });
  return stored;
}

WriteResult update_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const std::string& id, const json& body,
                          const Requester& who, const json& file_values) {
  auto cond = rule_condition(s, c, schema::RuleKind::Update, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  auto current = find_record(ctx.conn, c, id);
  if (!current || !record_passes(ctx.conn, s, c, id, *cond)) throw not_found();
  json values = prepare_values(s, c, body, *current, who.superuser());
  values.update(file_values);
  stamp_dates(c, values, false, *current);
  run_hooks(ctx, store, db::HookEvent::BeforeUpdate, c, values, *current, who.auth, &body);
  check_relations(ctx.conn, s, c, values);
  write_row(ctx.conn, c, values, false);
  json stored = as_stored(c, values);
  ctx.after_commit([&store, name = c.name, stored] { store.publish({"update", name, stored}); });
  run_hooks(ctx, store, db::HookEvent::AfterUpdate, c, stored, *current, who.auth);
  return {stored};
}

void delete_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                   const Collection& c, const std::string& id, const Requester& who) {
  auto cond = rule_condition(s, c, schema::RuleKind::Delete, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  auto current = find_record(ctx.conn, c, id);
  if (!current || !record_passes(ctx.conn, s, c, id, *cond)) throw not_found();
  std::set<std::string> seen;
  delete_with_relations(ctx, store, s, c, *current, seen, who.auth);
}

}  // namespace qz::records
