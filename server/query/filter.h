// Filter and sort expressions of the HTTP API, translated to SQLite fragments.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qz::query {

enum class FieldKind {
  Text,
  Number,
  Bool,
  Email,
  Url,
  Date,
  Autodate,
  Select,
  Json,
  File,
  Relation,
  Password
};

struct FieldRef {
  std::string name;
  FieldKind kind;
  bool multiple = false;
  std::string relation_collection;  // target collection name for Relation
  bool hidden = false;  // never usable in filters or sorts (token keys); Password always is
};

// What the translator needs to know of the schema; the core implements it over its collection
// registry.
class SchemaLookup {
 public:
  virtual ~SchemaLookup() = default;
  // All fields of a collection including the system fields id, created, updated (and auth
  // fields); nullopt = unknown collection.
  virtual std::optional<std::vector<FieldRef>> fields(std::string_view collection) const = 0;
  // SQL table for a collection (unquoted; the translator quotes it).
  virtual std::string table_name(std::string_view collection) const = 0;
};

using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

struct SqlFragment {
  std::string sql;
  std::vector<SqlValue> params;  // bound to the ? placeholders in order
};

struct RequestInfo {
  nlohmann::json auth;  // null when anonymous, else the auth record incl. id, collectionName
  nlohmann::json body;
  nlohmann::json query;
  nlohmann::json headers;
  std::string method;
  std::string context;
  // The instant @now, @todayStart and @todayEnd refer to; unset means the current time.
  std::optional<std::chrono::sys_time<std::chrono::milliseconds>> now;
};

struct QueryError {
  std::string message;  // the caller answers 400 with it
};

template <class T>
using Result = std::variant<T, QueryError>;

// Limits on what a client may send.
inline constexpr std::size_t kMaxFilterLength = 16384;  // bytes
inline constexpr int kMaxNestingDepth = 32;
// Relation hops in one path (`customer.group.name` has two); SQLite joins at most 64 tables.
inline constexpr int kMaxRelationHops = 6;

// WHERE fragment for `filter` against `collection`, whose table the caller aliases as `alias` in
// FROM. A blank filter (or only comments) yields "1=1". Error messages start with "Invalid
// filter:" and name the offending field or character. Semantics:
// - `=`, `!=` and their ?-forms treat NULL and "" as equal.
// - `~` / `!~` are case-insensitive (ASCII) contains; a literal without "%" matches literally
//   ("_" and "\" escaped), a literal holding "%" is used as a LIKE pattern.
// - Multi values (multi select/relation/file fields, paths through a multi relation, arrays from
//   the request) give one value per element, and an empty list a single blank value. The ?-forms
//   need at least one value to match; the plain forms need every value to match.
// - Relation paths (`customer.group.name`) and @request.auth/@request.body relation paths become
//   subqueries, so no path changes the number of rows. Relation hops do not apply the target
//   collection's API rules.
// - A literal compared with a field takes its type: text to a number for number fields, any
//   accepted date form to the stored form for date fields (so dates compare as instants; a form
//   without a zone is UTC), "true"/"false" for bool fields (stored as 0/1), numbers to text for
//   text fields. `~` keeps the text as written ("2026-03-05" finds that day).
// - Password and hidden fields are unknown to filters and sorts.
// - @request.auth.* is blank for anonymous requests; for others, fields are checked against the
//   auth record's collection (`auth.collectionName`). @request.auth.rights is the list of
//   permission ids and legacy keys the caller holds (`auth.rights`, filled by the server). @request.body.*, @request.query.*,
//   @request.headers.* (lower case, "_" for "-"), @request.method and @request.context read the
//   request; a missing key is blank. Modifiers such as ":isset" are refused.
Result<SqlFragment> translate_filter(std::string_view filter, std::string_view collection,
                                     std::string_view alias, const SchemaLookup& schema,
                                     const RequestInfo& request);

// ORDER BY fragment (without the keywords) for a `sort` text: "-created,name", "@random",
// single-valued relation and JSON paths; an unknown or multi-valued field is an error
// ("Invalid sort field \"x\"."). An empty sort yields an empty fragment.
Result<SqlFragment> translate_sort(std::string_view sort, std::string_view collection,
                                   std::string_view alias, const SchemaLookup& schema);

// Date helpers shared with the core: parse the accepted write forms, normalise to
// "YYYY-MM-DD HH:MM:SS.sssZ".
std::optional<std::string> normalize_datetime(std::string_view text);

}  // namespace qz::query
