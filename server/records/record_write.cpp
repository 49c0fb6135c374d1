/*
 * Carries a create, update or delete from request values to SQL on the writer's connection. A
 * create or update prepares and stamps its values, runs the before hook, checks relations, and
 * turns the values into a Row that holds both the bound columns and the JSON answer, so nothing is
 * read back after the write. A create is judged by its rule once the row is inserted, an update or
 * delete while the old row still stands. Deletes recurse through cascading relations, sharing one
 * set of visited records. Events are handed to the context's after_commit, and refusals leave as
 * exceptions.
 */
#include <cmath>
#include <set>

#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/query/datetime.h"
#include "server/records/found_record.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::records {

using db::quote_identifier;

// Falls back to an empty value of the field's kind when the JSON type does not fit: a string given
// to a number field binds 0, null given to a text field binds "". Nothing is refused here, so
// validation has to come before.
db::Value stored_value(const schema::Field& f, const json& v) {
  // Tested before the other types because a multiple field is stored as a JSON array whatever its
  // type. A null in such a field becomes the four letters null, not an SQL NULL.
  if (f.multiple() || f.type == "json") return v.dump();
  if (f.type == "bool") return int64_t{v.is_boolean() && v.get<bool>()};
  if (f.type == "number") {
    // Integers go first because is_number is true for them too, and a double cannot hold each
    // large one: 9007199254740993 would be stored as 9007199254740992.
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
  // For the message above, the text after the colon is cut at its comma into " users.email" and "
  // users.name"; dropping the table and the blanks leaves the keys email and name. A message
  // without a colon gives empty data and just the general refusal.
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

// Every related record named exists. On an update (`current`, the record as read) only the
// references that changed are looked up: a kept one was checked when it was written, and a delete
// takes its id out of the records that name it.
void check_relations(db::Connection& conn, const Schema& s, const Collection& c, const json& values,
                     const json* current) {
  // Errors are gathered over the whole loop, so one refusal names every field with a missing
  // reference.
  json errors = json::object();
  // Stands in for a field that `values` does not hold. Such a field names no ids, so on a create
  // it is skipped.
  const json none;
  for (const auto& f : c.fields) {
    if (f.type != "relation") continue;
    auto at = values.find(f.name);
    const json& v = at != values.end() ? *at : none;
    if (current) {
      auto was = current->find(f.name);
      if (was != current->end() && *was == v) continue;
    }
    // A single relation becomes a list of one, so both shapes share the code below: "a1" gives
    // ["a1"], while "" and null give an empty list, which needs no lookup.
    json ids = v.is_array() ? v
                            : (v.is_string() && !v.get<std::string>().empty() ? json::array({v})
                                                                              : json::array());
    if (ids.empty()) continue;
    const Collection* target = s.find(f.option<std::string>("collectionId", ""));
    bool found = target != nullptr;
    if (found && ids.size() == 1) {
      auto st = conn.prepare("SELECT 1 FROM " + quote_identifier(target->name) + " WHERE id = ?");
      st.bind(1, ids[0].is_string() ? ids[0].get<std::string>() : ids[0].dump());
      found = st.step();
    } else if (found) {
      // One query serves the whole list by comparing counts: three ids of which two are stored
      // give 2 against 3 and fail. The list must not repeat an id, since ["a","a"] counts one row
      // against two entries.
      auto st = conn.prepare("SELECT COUNT(DISTINCT id) FROM " + quote_identifier(target->name) +
                             " WHERE id IN (SELECT value FROM json_each(?))");
      st.bind(1, ids.dump());
      st.step();
      found = st.integer(0) == static_cast<int64_t>(ids.size());
    }
    if (!found)
      errors[f.name] = field_error("validation_missing_rel_records",
                                   "Failed to find all relation records with the provided ids.");
  }
  if (!errors.empty()) throw bad_request("Failed to save the record.", errors);
}

// Whether a value comes back the same from its JSON text: a float that is not finite is written
// as null.
bool survives_text(const json& v) {
  switch (v.type()) {
    case json::value_t::number_float:
      // NaN and the infinities have no JSON form, and dump writes them as null. One of them
      // anywhere inside a value makes the whole value fail, through the recursion below.
      return std::isfinite(v.get<double>());
    case json::value_t::array:
    case json::value_t::object:
      for (const auto& item : v)
        if (!survives_text(item)) return false;
      return true;
    case json::value_t::binary:
    case json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

// What reading back a column answers, `given` having been bound as `bound`: a JSON or multiple
// field answers the value itself rather than its text parsed again, which is the same value.
json read_back(const schema::Field& f, const json& given, const db::Value& bound) {
  // Skips a parse of text that was just dumped. A value that would change on the way, such as
  // [NaN], takes the slower path through stored_as_read so that the answer matches the column.
  if ((f.type == "json" || f.multiple()) && survives_text(given))
    return f.multiple() && !given.is_array() ? json::array() : given;
  return stored_as_read(f, bound);
}

// A row about to be written: the columns to bind with their values, and the record as reading
// the row back will answer it.
struct Row {
  // Parallel to `params`: entry i of one belongs to entry i of the other. The pointers lead into
  // the collection's own field list, so the collection must outlive the row.
  std::vector<const schema::Field*> columns;
  std::vector<db::Value> params;
  json record = json::object();
};

// The row of `values`. On an update (`current`, the record as read) only the columns whose value
// differs from the one read are written; the others answer what was read.
Row row_of(const Collection& c, const json& values, const json* current) {
  Row row;
  // On an update a field absent from `values` counts as null, not as unchanged: if the record read
  // holds "x" there, the column is written as empty. `values` must therefore carry the kept fields
  // as well as the changed ones.
  const json none;
  for (const auto& f : c.fields) {
    auto given_at = values.find(f.name);
    const json& given = given_at != values.end() ? *given_at : none;
    if (current) {
      auto was = current->find(f.name);
      // JSON equality compares numbers by value, so 1 against a stored 1.0 is no change and the
      // column is left out of the UPDATE.
      if (was != current->end() && *was == given) {
        row.record[f.name] = *was;
        continue;
      }
    }
    db::Value bound = stored_value(f, given);
    row.record[f.name] = read_back(f, given, bound);
    row.columns.push_back(&f);
    row.params.push_back(std::move(bound));
  }
  // These two are not columns. They are added to the answer alone, so that a written record names
  // its collection.
  row.record["collectionId"] = c.id;
  row.record["collectionName"] = c.name;
  return row;
}

// Writes `row` (an insert, or an update of the record `id`); answers the record as stored.
json write_row(db::Connection& conn, const Collection& c, Row row, bool creating,
               const std::string& id = "") {
  std::string sql;
  if (creating) {
    std::string cols, marks;
    for (const auto* f : row.columns) {
      if (!cols.empty()) {
        cols += ", ";
        marks += ", ";
      }
      cols += quote_identifier(f->name);
      marks += "?";
    }
    sql = "INSERT INTO " + quote_identifier(c.name) + " (" + cols + ") VALUES (" + marks + ")";
  } else {
    // With no column changed there is no statement to run, and an UPDATE with an empty SET would
    // be a syntax error. The caller still gets the full record and goes on to its event and after
    // hook.
    if (row.columns.empty()) return std::move(row.record);
    std::string sets;
    for (const auto* f : row.columns) {
      if (!sets.empty()) sets += ", ";
      sets += quote_identifier(f->name) + " = ?";
    }
    sql = "UPDATE " + quote_identifier(c.name) + " SET " + sets + " WHERE id = ?";
    // The id is bound last because the placeholder in WHERE follows those of SET. With two changed
    // columns it is the third parameter.
    row.params.emplace_back(std::in_place_type<std::string>, id);
  }
  try {
    conn.run(sql, row.params);
  } catch (const db::SqliteError& e) {
    if (e.is_unique_violation()) {
      // A clash on the primary key, reported as "users.id" for a collection named users, gets its
      // own code, so a client that chose the id can tell it from a clash on another unique field.
      if (creating && std::string(e.what()).ends_with(c.name + ".id"))
        throw bad_request("Failed to create record.",
                          {{"id", field_error("validation_invalid_id",
                                              "The record id is invalid or already exists.")}});
      throw_unique(e, creating);
    }
    // Other database errors pass on unchanged, since they are not the fault of one field.
    throw;
  }
  return std::move(row.record);
}

// An update's stamp moves on from the stored one even within its millisecond, so that a writer
// naming the `updated` it read (`if_updated`) can never match a later write.
std::string later_than(const std::string& now, const std::string& stored) {
  auto before = query::parse_datetime(stored);
  auto at = query::parse_datetime(now);
  // When either text is not a date, `now` is used as it is. Otherwise a stored time of
  // 10:00:00.500 with a clock at 10:00:00.500, or set back to 10:00:00.200, gives 10:00:00.501.
  if (!before || !at || *at > *before) return now;
  return query::format_datetime(*before + std::chrono::milliseconds(1));
}

}  // namespace

std::string next_updated(const std::string& stored) { return later_than(now_datetime(), stored); }

namespace {

// Must run before row_of, which compares and binds the stamped values. `current` is null on a
// create and the record as read on an update.
void stamp_dates(const Collection& c, json& values, bool creating, const json& current) {
  std::string now = now_datetime();
  for (const auto& f : c.fields) {
    if (f.type != "autodate") continue;
    bool on_create = f.option<bool>("onCreate", false),
         on_update = f.option<bool>("onUpdate", false);
    std::string given = values[f.name].is_string() ? values[f.name].get<std::string>() : "";
    // On a create any non-empty text counts as set and is kept. On an update it must also differ
    // from the stored date, because an unchanged date may just be the old one carried along;
    // counting it as set would stop onUpdate from moving it.
    bool client_set = !given.empty() && (current.is_null() || given != current.value(f.name, ""));
    if (creating && on_create && !client_set)
      values[f.name] = now;
    else if (!creating && on_update && !client_set)
      values[f.name] = later_than(now, current.contains(f.name) && current[f.name].is_string()
                                           ? current[f.name].get<std::string>()
                                           : "");
  }
}

// Both pointers lead into the schema the references were taken from, which must stay alive while
// they are used.
struct Reference {
  const Collection* collection;
  const schema::Field* field;
};

// Gives one entry per relation field, so a collection with two fields aimed at `c` appears twice,
// and a collection that refers to itself is included. A field may name its target by id or by
// name.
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

// A multiple field holds a JSON array, so its entries are unpacked with json_each; comparing the
// column itself with the id would miss ["a","b"] when looking for "b".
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
  // The ids are collected in full and the statement ends with this function, so callers can delete
  // or update rows of the same table while they walk the list.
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

// Takes down one record with those that cascade from it, depth first: a dependent record is gone
// before the one it names. A refusal at any depth leaves through every level, after earlier
// deletes may already have run, so the caller must not commit once it has thrown.
void delete_with_relations(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                           const Collection& c, const json& record, std::set<std::string>& seen,
                           const json& auth) {
  std::string id = record.value("id", "");
  // Marked before any other work, which ends cycles: if A and B cascade to each other, deleting A
  // reaches B, B reaches A again, and that call returns at once. The collection id is part of the
  // key because two collections may use the same record id.
  if (!seen.insert(c.id + "/" + id).second) return;
  // The hooks get a copy, so what they do to it does not reach the record used for the observers
  // and the event.
  json doomed = record;
  run_hooks(ctx, store, db::HookEvent::BeforeDelete, c, doomed, nullptr, auth);
  auto refs = references_to(s, c);
  // A required reference that does not cascade keeps the record.
  std::vector<std::string> blocking;
  for (const auto& ref : refs) {
    if (ref.field->option<bool>("cascadeDelete", false) || !ref.field->required) continue;
    auto ids = referencing_ids(ctx.conn, ref, id);
    // A record that names itself does not stand in the way of its own delete.
    if (ref.collection->id == c.id) std::erase(ids, id);
    // Two required fields of one collection may both block; its name is listed once in the
    // refusal.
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
    // The list can outdate itself: with x and y both naming this record and y also cascading from
    // x, deleting x removes y first. Looking each id up again skips the one already gone.
    for (const auto& other_id : referencing_ids(ctx.conn, ref, id))
      if (auto other = find_record(ctx.conn, *ref.collection, other_id))
        delete_with_relations(ctx, store, s, *ref.collection, *other, seen, auth);
  }
  ctx.conn.run("DELETE FROM " + quote_identifier(c.name) + " WHERE id = ?", {id});
  // Runs after the DELETE, so a record that named itself is no longer found here. The remaining
  // references are cleared by plain updates: this loop runs no hook, stamps no date and publishes
  // no event for the records it changes.
  for (const auto& ref : refs) {
    if (ref.field->option<bool>("cascadeDelete", false)) continue;
    std::string col = quote_identifier(ref.field->name);
    std::string table = quote_identifier(ref.collection->name);
    for (const auto& other_id : referencing_ids(ctx.conn, ref, id)) {
      // Rebuilds the array without the id: ["a","b","c"] less "b" becomes ["a","c"], and ["b"]
      // becomes [], still a valid list. The first parameter is the id to drop, the second the row
      // to change.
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
  // Files cannot be rolled back with the rows, so they are removed once the delete is committed.
  // The closure copies what it needs because the record and collection may be gone by then; the
  // store is held by reference and must outlive it. A cascaded record registers its work before
  // the record that brought it down.
  ctx.after_commit([&store, folder, name, before, observers] {
    std::error_code ec;
    // The error code form does not throw for a file system failure, so a folder that cannot be
    // removed does not keep the observers and the event from running.
    std::filesystem::remove_all(folder, ec);
    for (const auto& fn : observers) fn();
    store.publish({"delete", name, before});
  });
  run_hooks(ctx, store, db::HookEvent::AfterDelete, c, doomed, nullptr, auth);
}

}  // namespace

// For orders and invoices the message ends in "referenced by orders, invoices." and the data holds
// ri with both names set to true.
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

namespace {

// Whether the record `id`, known to be stored, passes `condition`: one that holds for every row
// (a superuser's, a blank rule's) asks nothing of the store.
bool stored_record_passes(db::Connection& conn, const Schema& s, const Collection& c,
                          const std::string& id, const query::SqlFragment& condition) {
  return condition.sql == "1=1" || record_passes(conn, s, c, id, condition);
}

}  // namespace

WriteResult create_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const json& body, const Requester& who,
                          const json& file_values) {
  // Worked out first, so a locked collection refuses before values are prepared or a hook runs.
  auto cond = rule_condition(s, c, schema::RuleKind::Create, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  // A superuser's plain field values (the server's own writes above all) in one pass.
  json values = who.superuser() ? prepare_server_values(s, c, body)
                                : prepare_values(s, c, body, nullptr, false);
  // The files layer's values replace whatever the body left under the same field names.
  values.update(file_values);
  if (values.value("id", "").empty()) values["id"] = random_id(15);
  if (c.is_auth() && values.value("tokenKey", "").empty()) values["tokenKey"] = random_id(50);
  stamp_dates(c, values, true, nullptr);
  run_hooks(ctx, store, db::HookEvent::BeforeCreate, c, values, nullptr, who.auth, &body);
  // Follows the before hook so that the check sees the values as the hook left them.
  check_relations(ctx.conn, s, c, values, nullptr);
  json stored = write_row(ctx.conn, c, row_of(c, values, nullptr), true);
  std::string id = values["id"];
  // The rule is a condition over stored rows, so the new record can be tested only after its
  // insert. The refused row is in the table at this point: code that caught this exception and
  // committed would keep it.
  if (!stored_record_passes(ctx.conn, s, c, id, *cond))
    throw bad_request("Failed to create record.");
  // Registered first so that this record's event precedes those of the hooks' own writes.
  ctx.after_commit([&store, name = c.name, stored]() mutable {
    store.publish({"create", std::move(name), std::move(stored)});
  });
  run_hooks(ctx, store, db::HookEvent::AfterCreate, c, stored, nullptr, who.auth, &body);
  return {std::move(stored)};
}

// Leaves out the rule, the hooks and the relation check of create_record, so the caller answers
// for the references it names. Stamps, unique errors and the event work the same way.
json insert_as_server(db::WriteContext& ctx, const db::Store& store, const Collection& c,
                      const json& fields) {
  json values = prepare_server_values(*store.schema(), c, fields);
  if (values.value("id", "").empty()) values["id"] = random_id(15);
  stamp_dates(c, values, true, nullptr);
  json stored = write_row(ctx.conn, c, row_of(c, values, nullptr), true);
  ctx.after_commit([&store, name = c.name, stored]() mutable {
    store.publish({"create", std::move(name), std::move(stored)});
  });
  return stored;
}

WriteResult update_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                          const Collection& c, const std::string& id, const json& body,
                          const Requester& who, const json& file_values) {
  // A locked collection refuses before its record is looked for.
  if (!who.superuser() && !c.rule(schema::RuleKind::Update))
    throw ApiError(403, "Only superusers can perform this action.");
  auto current = find_record(ctx.conn, c, id);
  if (!current) throw not_found();
  return update_found_record(ctx, store, s, c, *current, body, who, file_values);
}

// `current` must be the record as it stands in the store on this connection. The date stamps, the
// relation check and the choice of columns all compare against it, so a stale copy could leave out
// a column that needs writing.
WriteResult update_found_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                                const Collection& c, const json& current, const json& body,
                                const Requester& who, const json& file_values) {
  auto cond = rule_condition(s, c, schema::RuleKind::Update, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  std::string id = current.value("id", "");
  // A record the rule hides answers like a missing one, so the reply does not reveal that the id
  // exists. The test sees the row before this update changes it.
  if (!stored_record_passes(ctx.conn, s, c, id, *cond)) throw not_found();
  json values = prepare_values(s, c, body, current, who.superuser());
  values.update(file_values);
  stamp_dates(c, values, false, current);
  run_hooks(ctx, store, db::HookEvent::BeforeUpdate, c, values, current, who.auth, &body);
  check_relations(ctx.conn, s, c, values, &current);
  json stored = write_row(ctx.conn, c, row_of(c, values, &current), false, id);
  // The event gets its own copy, taken before the after hook, so nothing that hook does to
  // `stored` changes what is published.
  ctx.after_commit([&store, name = c.name, stored]() mutable {
    store.publish({"update", std::move(name), std::move(stored)});
  });
  run_hooks(ctx, store, db::HookEvent::AfterUpdate, c, stored, current, who.auth);
  return {std::move(stored)};
}

void delete_record(db::WriteContext& ctx, const db::Store& store, const Schema& s,
                   const Collection& c, const std::string& id, const Requester& who) {
  auto cond = rule_condition(s, c, schema::RuleKind::Delete, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  auto current = find_record(ctx.conn, c, id);
  // The rule is asked for the record the caller named; those that fall with it by cascade are
  // deleted without a rule check of their own.
  if (!current || !record_passes(ctx.conn, s, c, id, *cond)) throw not_found();
  std::set<std::string> seen;
  delete_with_relations(ctx, store, s, c, *current, seen, who.auth);
}

}  // namespace qz::records
