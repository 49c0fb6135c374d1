/*
 * Turns list, count, view and expand requests into SQL over a collection's table and shapes the
 * rows as JSON. These requests take their access rule from rule_condition; a list adds the
 * caller's own filter and sort from translate_list, and its rows and its count share one WHERE.
 * The SQL fragments name the row by the alias r and carry ? marks, so values must be bound in the
 * order the fragments stand in the text. Translations are kept per thread under the schema's
 * serial. Expanding and picking fields work afterwards, on finished JSON trees.
 */
#include <algorithm>
#include <map>
#include <optional>

#include "server/core/api_error.h"
#include "server/records/list_translations.h"
#include "server/records/record_json.h"
#include "server/records/records.h"
#include "server/records/rule_translations.h"

namespace qz::records {

using db::quote_identifier;

namespace {

// The first level runs at depth 1, so relations are followed six levels deep and a seventh call
// returns at once.
constexpr int kMaxExpandDepth = 6;

// Dotted paths merged by their shared beginnings. A node without children ends a path: pick keeps
// the whole value there, and expand_tree has nothing further to follow.
struct PathTree {
  std::map<std::string, PathTree> children;
};

// "a.b, a.c,d" gives a with the children b and c, and d as a leaf. Empty items add nothing, and an
// empty part ends its path, so "a..b" counts as "a".
PathTree parse_paths(const std::string& text, bool strip_modifiers) {
  PathTree root;
  std::size_t start = 0;
  // The bound includes size() because a trailing comma leaves start there; substr then gives an
  // empty item, which adds nothing.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (strip_modifiers) {
      // "description:excerpt(200)" keeps the field; the modifier is not supported.
      if (auto colon = item.find(':'); colon != std::string::npos) item.resize(colon);
    }
    std::erase_if(item, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; });
    PathTree* node = &root;
    std::size_t p = 0;
    while (!item.empty() && p <= item.size()) {
      std::size_t dot = item.find('.', p);
      std::string part = item.substr(p, dot == std::string::npos ? std::string::npos : dot - p);
      if (part.empty()) break;
      node = &node->children[part];
      if (dot == std::string::npos) break;
      p = dot + 1;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return root;
}

// Arrays are passed through without using up a path step, so "items.id" takes the id of each
// element. A value that is neither array nor object is kept whole even if the path goes deeper,
// and missing keys are skipped.
json pick(const json& value, const PathTree& tree) {
  if (tree.children.empty()) return value;
  if (value.is_array()) {
    json out = json::array();
    for (const auto& v : value) out.push_back(pick(v, tree));
    return out;
  }
  if (!value.is_object()) return value;
  json out = json::object();
  // "*" copies all the members first, and the named paths then overwrite theirs: "*,expand.author"
  // keeps the whole record but narrows expand to author.
  if (tree.children.count("*")) out = value;
  for (const auto& [key, sub] : tree.children) {
    if (key == "*") continue;
    auto it = value.find(key);
    if (it != value.end()) out[key] = pick(*it, sub);
  }
  return out;
}

// Handles one level for all the records together, with one query per relation instead of one per
// record, then calls itself on the records it found. Keys that are not relation fields, or whose
// target collection is unknown, are skipped without an error.
void expand_tree(db::Connection& conn, const Schema& s, const Collection& c,
                 const std::vector<json*>& records, const PathTree& tree, const Requester& who,
                 int depth) {
  if (depth > kMaxExpandDepth || records.empty()) return;
  for (const auto& [key, sub] : tree.children) {
    const schema::Field* f = c.field(key);
    if (!f || f->type != "relation") continue;
    const Collection* target = s.find(f->option<std::string>("collectionId", ""));
    if (!target) continue;
    // The target's own View rule decides what may be expanded. Where only superusers may view it,
    // the relation is left out for others instead of failing the request.
    auto cond = rule_condition(s, *target, schema::RuleKind::View, who);
    if (!cond) continue;
    json ids = json::array();
    for (json* r : records) {
      const json& v = (*r)[key];
      if (v.is_array()) {
        for (const auto& id : v) ids.push_back(id);
      } else if (v.is_string() && !v.get<std::string>().empty()) {
        ids.push_back(v);
      }
    }
    if (ids.empty()) continue;
    // The ids travel as one JSON array in a single bound value, so their number does not change
    // the SQL. Repeated ids do no harm, since IN yields each row once.
    std::string sql = "SELECT r.* FROM " + quote_identifier(target->name) +
                      " AS r WHERE r.id IN (SELECT value FROM json_each(?)) AND (" + cond->sql +
                      ")";
    auto st = conn.prepare(sql);
    st.bind(1, ids.dump());
    // The rule's values start at 2 because the id array took the first mark.
    st.bind_all(cond->params, 2);
    std::map<std::string, json> found;
    while (st.step()) {
      json rec = public_record(*target, row_to_json(*target, st), who);
      std::string key = rec.value("id", "");
      found[key] = std::move(rec);
    }
    std::vector<json*> nested;
    for (auto& [id, rec] : found) nested.push_back(&rec);
    // The deeper levels must be filled in before the loop below, which copies the found records
    // into their parents; later additions would not reach the copies.
    expand_tree(conn, s, *target, nested, sub, who, depth + 1);
    for (json* r : records) {
      const json& v = (*r)[key];
      if (v.is_array()) {
        // The list follows the order of ids in the relation field, not of the query's rows. Ids
        // without a row, whether gone or refused by the rule, are dropped, and an empty list adds
        // no expand entry.
        json list = json::array();
        for (const auto& id : v)
          if (auto it = found.find(id.get<std::string>()); it != found.end())
            list.push_back(it->second);
        if (!list.empty()) (*r)["expand"][key] = list;
      } else if (v.is_string()) {
        if (auto it = found.find(v.get<std::string>()); it != found.end())
          (*r)["expand"][key] = it->second;
      }
    }
  }
}

// The schema as a caller's own filter and sort see it: what the answer hides from them is unknown.
class CallerLookup : public query::SchemaLookup {
 public:
  CallerLookup(const Schema& s, const Requester& who) : s_(s), who_(who) {}
  std::optional<std::vector<query::FieldRef>> fields(std::string_view collection) const override {
    auto fields = s_.fields(collection);
    const Collection* c = s_.find(collection);
    if (!fields || !c) return fields;
    // Fields are marked hidden rather than removed, which leaves the decision about them to the
    // query translator.
    auto hidden = unfilterable_fields(*c, who_);
    for (auto& f : *fields)
      if (std::find(hidden.begin(), hidden.end(), f.name) != hidden.end()) f.hidden = true;
    // Noted down so that translate_list can keep it with the SQL. A collection looked up twice is
    // listed twice, and holds_for then merely compares it twice.
    seen_.emplace_back(c->name, std::move(hidden));
    return fields;
  }
  std::string table_name(std::string_view collection) const override {
    return s_.table_name(collection);
  }
  // The hidden fields of every collection looked at so far.
  std::vector<std::pair<std::string, std::vector<std::string>>> seen() const { return seen_; }

 private:
  const Schema& s_;
  const Requester& who_;
  mutable std::vector<std::pair<std::string, std::vector<std::string>>> seen_;
};

// Whether a kept translation holds for `who`: the same fields are hidden from them.
bool holds_for(const Schema& s, const ListTranslation& t, const Requester& who) {
  for (const auto& [name, hidden] : t.hidden) {
    const Collection* c = s.find(name);
    if (!c || unfilterable_fields(*c, who) != hidden) return false;
  }
  return true;
}

// The caller's filter and sort as SQL, from this thread's kept translations when it can.
ListTranslation translate_list(const Schema& s, const Collection& c, const ListParams& p,
                               const Requester& who) {
  // Whether a translation may be kept depends on the filter's text alone; when it may not, no key
  // is built and nothing is stored.
  bool keep = ListTranslations::keepable(p.filter);
  std::string key;
  if (keep) {
    key.reserve(c.name.size() + p.filter.size() + p.sort.size() + 2);
    key.append(c.name).append(1, '\n').append(p.filter).append(1, '\n').append(p.sort);
    auto& kept = ListTranslations::this_thread();
    // The key does not include the caller, so a hit counts only if the same fields are hidden from
    // this one. Otherwise the text is translated again and put under the same key.
    if (const ListTranslation* hit = kept.find(s.serial(), key); hit && holds_for(s, *hit, who))
      return *hit;
  }
  ListTranslation out;
  CallerLookup seen(s, who);
  if (!p.filter.empty()) {
    auto f = query::translate_filter(p.filter, c.name, "r", seen, request_info(who));
    if (auto* err = std::get_if<query::QueryError>(&f))
      throw bad_request("Invalid filter: " + err->message);
    auto& frag = std::get<query::SqlFragment>(f);
    out.where = std::move(frag.sql);
    out.where_params = std::move(frag.params);
  }
  if (!p.sort.empty()) {
    auto so = query::translate_sort(p.sort, c.name, "r", seen);
    if (auto* err = std::get_if<query::QueryError>(&so))
      throw bad_request("Invalid sort: " + err->message);
    auto& frag = std::get<query::SqlFragment>(so);
    if (!frag.sql.empty()) out.order = " ORDER BY " + frag.sql;
    out.order_params = std::move(frag.params);
  }
  // Reached only when both translations succeeded, so an invalid filter or sort is never kept.
  if (keep) {
    out.hidden = seen.seen();
    ListTranslations::this_thread().put(s.serial(), std::move(key), out);
  }
  return out;
}

}  // namespace

// Callers can use the reference without a null check: an unknown name throws an ApiError with
// status 500.
const Collection& collection(const db::Store& store, const char* name) {
  const Collection* c = store.schema()->find(name);
  if (!c) throw ApiError(500, std::string("The collection ") + name + " is missing.");
  return *c;
}

// Applies neither a rule nor public_record, so the result is not yet trimmed for any caller.
std::optional<json> find_record(db::Connection& conn, const Collection& c, const std::string& id) {
  auto st = conn.prepare("SELECT * FROM " + quote_identifier(c.name) + " WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return row_to_json(c, st);
}

// An empty optional means that the collection has no such rule and only superusers pass; callers
// turn it into a 403 or skip the relation. A superuser gets "1=1", so the result can always be
// placed inside a WHERE.
std::optional<query::SqlFragment> rule_condition(const Schema& s, const Collection& c,
                                                 schema::RuleKind kind, const Requester& who) {
  if (who.superuser()) return query::SqlFragment{"1=1", {}};
  const auto& rule = c.rule(kind);
  if (!rule) return std::nullopt;
  auto key = RuleTranslations::key(c.name, *rule, who);
  auto& kept = RuleTranslations::this_thread();
  if (key)
    if (const query::SqlFragment* hit = kept.find(s.serial(), *key)) return *hit;
  // Rules are translated against the schema itself, not through CallerLookup, so the marks set for
  // a caller's own filter do not apply to them.
  auto result = query::translate_filter(*rule, c.name, "r", s, request_info(who));
  if (auto* err = std::get_if<query::QueryError>(&result))
    throw bad_request("The collection's rule cannot be applied: " + err->message);
  // The fragment must be stored before the return below moves it out of result.
  if (key) kept.put(s.serial(), std::move(*key), std::get<query::SqlFragment>(result));
  return std::get<query::SqlFragment>(std::move(result));
}

// Lets SQLite judge the stored row. False means either that the condition fails or that no record
// has this id.
bool record_passes(db::Connection& conn, const Schema&, const Collection& c, const std::string& id,
                   const query::SqlFragment& condition) {
  auto st = conn.prepare("SELECT 1 FROM " + quote_identifier(c.name) +
                         " AS r WHERE r.id = ? AND (" + condition.sql + ")");
  st.bind(1, id);
  st.bind_all(condition.params, 2);
  return st.step();
}

namespace {

// A page of a list as SQL: the rows statement and its bound values, and the same WHERE for the
// count.
struct ListQuery {
  // Every mark in this text has its value in params, in the same order; the sort's values stay
  // apart because the count has no ORDER BY.
  std::string from;  // " FROM ... WHERE ..."
  std::vector<db::Value> params;
  std::string order;
  std::vector<db::Value> sort_params;
  int per_page = 30, page = 1;
};

ListQuery list_query(const Schema& s, const Collection& c, const ListParams& p,
                     const Requester& who) {
  auto cond = rule_condition(s, c, schema::RuleKind::List, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  ListQuery q;
  // The parentheses keep the rule in force: without them a filter "a OR b" would read as "rule AND
  // a OR b" and let rows past the rule.
  std::string where = "(" + cond->sql + ")";
  q.params = std::move(cond->params);
  ListTranslation t = translate_list(s, c, p, who);
  if (!p.filter.empty()) {
    where += " AND (" + t.where + ")";
    q.params.insert(q.params.end(), t.where_params.begin(), t.where_params.end());
  }
  q.order = std::move(t.order);
  q.sort_params = std::move(t.order_params);
  // Out-of-range requests are adjusted, not refused: 0 per page becomes 1, 5000 becomes 1000, and
  // page 0 becomes page 1.
  q.per_page = std::clamp(p.per_page, 1, 1000);
  q.page = std::max(p.page, 1);
  q.from = " FROM " + quote_identifier(c.name) + " AS r WHERE " + where;
  return q;
}

db::Statement rows_statement(db::Connection& conn, const ListQuery& q) {
  auto st = conn.prepare("SELECT r.*" + q.from + q.order + " LIMIT ? OFFSET ?");
  // The order follows the marks in the SQL: WHERE, ORDER BY, LIMIT, OFFSET.
  std::vector<db::Value> all = q.params;
  all.insert(all.end(), q.sort_params.begin(), q.sort_params.end());
  all.push_back(int64_t{q.per_page});
  // Widened before multiplying: page 3000001 at 1000 per page gives 3000000000, more than a 32-bit
  // int holds. Page 3 at 30 skips 60 rows.
  all.push_back(int64_t{q.page - 1} * q.per_page);
  st.bind_all(all);
  return st;
}

// totalItems and totalPages; -1 when the caller skips the count.
std::pair<int64_t, int64_t> list_totals(db::Connection& conn, const ListQuery& q, bool skip) {
  if (skip) return {-1, -1};
  auto count = conn.prepare("SELECT COUNT(*)" + q.from);
  count.bind_all(q.params);
  count.step();
  int64_t total = count.integer(0);
  // Rounds up: 61 rows at 30 per page give 90 / 30 = 3 pages, and no rows give 29 / 30 = 0.
  return {total, (total + q.per_page - 1) / q.per_page};
}

}  // namespace

// Returns the total for the filter first, then one count per subset in the order given, all from
// one pass of a single statement. The List rule applies to all of them through list_query.
std::vector<int64_t> count_records(db::Connection& conn, const Schema& s, const Collection& c,
                                   const std::string& filter,
                                   const std::vector<std::string>& subsets, const Requester& who) {
  ListParams base;
  base.filter = filter;
  ListQuery q = list_query(s, c, base, who);
  // COUNT of a CASE without ELSE counts the rows the subset holds for; NULL (unknown) is not one.
  std::string sql = "SELECT COUNT(*)";
  std::vector<db::Value> params;
  for (const std::string& subset : subsets) {
    // An empty subset means every row of the filter; it has no translated condition to put into a
    // CASE.
    if (subset.empty()) {
      sql += ", COUNT(*)";
      continue;
    }
    ListParams p;
    p.filter = subset;
    ListTranslation t = translate_list(s, c, p, who);
    sql += ", COUNT(CASE WHEN (" + t.where + ") THEN 1 END)";
    params.insert(params.end(), t.where_params.begin(), t.where_params.end());
  }
  // The subsets' values come before those of the WHERE because their marks stand earlier, in the
  // SELECT list.
  params.insert(params.end(), q.params.begin(), q.params.end());
  auto st = conn.prepare(sql + q.from);
  st.bind_all(params);
  st.step();
  std::vector<int64_t> out;
  for (std::size_t i = 0; i <= subsets.size(); ++i) out.push_back(st.integer(static_cast<int>(i)));
  return out;
}

json list_records(db::Connection& conn, const Schema& s, const Collection& c, const ListParams& p,
                  const Requester& who) {
  ListQuery q = list_query(s, c, p, who);
  auto st = rows_statement(conn, q);
  json items = json::array();
  while (st.step()) items.push_back(public_record(c, row_to_json(c, st), who));
  auto [total, pages] = list_totals(conn, q, p.skip_total);
  return {{"page", q.page},
          {"perPage", q.per_page},
          {"totalItems", total},
          {"totalPages", pages},
          {"items", items}};
}

// The text form of list_records: the same query and totals, but rows are written straight into the
// answer. A member added to one of the two must be added to the other, in key order here.
std::string list_records_json(db::Connection& conn, const Schema& s, const Collection& c,
                              const ListParams& p, const Requester& who) {
  ListQuery q = list_query(s, c, p, who);
  std::string out = "{\"items\":[";
  out.reserve(512 + std::size_t(q.per_page) * 256);
  {
    // The block ends the rows statement before list_totals runs its own.
    auto st = rows_statement(conn, q);
    // Made at the first row and used for the rest, so an empty page needs none and gives
    // "items":[]. Its presence also tells when a comma is due.
    std::optional<RecordJson> record;
    while (st.step()) {
      if (!record)
        record.emplace(c, st, who);
      else
        out.push_back(',');
      record->append(out, st);
    }
  }
  auto [total, pages] = list_totals(conn, q, p.skip_total);
  // The members in the order the tree form dumps them.
  out += "],\"page\":" + std::to_string(q.page) + ",\"perPage\":" + std::to_string(q.per_page) +
         ",\"totalItems\":" + std::to_string(total) + ",\"totalPages\":" + std::to_string(pages) +
         "}";
  return out;
}

// An id that does not exist and one the rule refuses end in the same not_found, so the answer does
// not tell them apart.
json view_record(db::Connection& conn, const Schema& s, const Collection& c, const std::string& id,
                 const Requester& who) {
  auto cond = rule_condition(s, c, schema::RuleKind::View, who);
  if (!cond) throw ApiError(403, "Only superusers can perform this action.");
  auto st = conn.prepare("SELECT r.* FROM " + quote_identifier(c.name) +
                         " AS r WHERE r.id = ? AND (" + cond->sql + ")");
  st.bind(1, id);
  st.bind_all(cond->params, 2);
  if (!st.step()) throw not_found();
  return public_record(c, row_to_json(c, st), who);
}

// Takes pointers because the expand members are written into the caller's own records.
void expand_records(db::Connection& conn, const Schema& s, const Collection& c,
                    std::vector<json*> records, const std::string& expand, const Requester& who) {
  if (expand.empty()) return;
  expand_tree(conn, s, c, records, parse_paths(expand, false), who, 1);
}

// Unlike expand, the paths here may carry modifiers, which are cut off at the colon. An empty list
// of fields keeps everything.
json pick_fields(const json& value, const std::string& fields) {
  if (fields.empty()) return value;
  return pick(value, parse_paths(fields, true));
}

}  // namespace qz::records
