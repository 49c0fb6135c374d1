/*
 * Turns one operand of a filter or sort into a Value: either a literal that is not yet bound, or
 * an SQL expression with its parameters. resolve handles literals and time macros itself, sends
 * @request paths to resolve_request and passes other names to resolve_field_path. Both of these
 * can end in walk, which follows relations segment by segment and collects the joins in a Chain.
 * The field cache and the alias counter live as long as the resolver, so operands that meet in one
 * statement should share one resolver to keep their aliases apart. Failures come back as
 * QueryError values.
 */
#include "server/query/operand_resolver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "server/query/datetime.h"

namespace qz::query {
namespace {

QueryError invalid(std::string what) { return QueryError{"Invalid filter: " + what + "."}; }

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one element, and callers may use front() on it.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    // After the last separator end is npos; the count is then far too large and substr cuts it to
    // the rest of the text.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The empty check matters because all_of is true for an empty range, which would turn an empty
// segment into an array index.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A JSON path for json_extract over segments[first..].
std::string json_path(const std::vector<std::string>& segments, std::size_t first) {
  // With the segments meta, lines, 0 and first = 1 the path is "$.lines[0]". An all-digit segment
  // becomes an array index here whatever the stored value is, while navigate lets it name an
  // object key.
  std::string path = "$";
  for (std::size_t i = first; i < segments.size(); ++i) {
    if (all_digits(segments[i]))
      path += "[" + segments[i] + "]";
    else
      path += "." + segments[i];
  }
  return path;
}

// Walks a request value (object keys, array indexes) like json_extract would.
nlohmann::json navigate(const nlohmann::json& value, const std::vector<std::string>& segments,
                        std::size_t first) {
  // A pointer moves down the tree, so only the value at the end is copied. A step that leads
  // nowhere gives JSON null instead of an error, much as json_extract gives NULL.
  const nlohmann::json* current = &value;
  for (std::size_t i = first; i < segments.size(); ++i) {
    if (current->is_object()) {
      auto it = current->find(segments[i]);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else if (current->is_array() && all_digits(segments[i]) && segments[i].size() < 10) {
      // With fewer than ten digits the index is at most 999999999, which stoul can hold without
      // throwing; a longer segment counts as missing.
      std::size_t index = std::stoul(segments[i]);
      if (index >= current->size()) return nullptr;
      current = &(*current)[index];
    } else {
      return nullptr;
    }
  }
  return *current;
}

// Multi values are JSON arrays; anything else in such a column counts as one value, so a stray
// value never makes the whole query fail on malformed JSON.
Sql json_each_of(const std::string& column) {
  // The column text appears three times, so it must carry no placeholder of its own. For a NULL
  // column json_valid is NULL, the ELSE branch runs, and json_array turns the NULL into a single
  // NULL value.
  return Sql{"json_each(CASE WHEN json_valid(" + column + ") THEN " + column + " ELSE json_array(" +
                 column + ") END)",
             {}};
}

// walk and the auth branch report such a field with the same "unknown field" error as one that
// does not exist, so the message does not tell the two apart.
bool is_hidden(const FieldRef& field) { return field.hidden || field.kind == FieldKind::Password; }

const FieldRef* find_field(const std::vector<FieldRef>& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

Value literal_value(nlohmann::json literal) {
  Value value;
  value.is_literal = true;
  value.literal = std::move(literal);
  return value;
}

}  // namespace

// A double quote inside the name is doubled, as SQL requires: a"b becomes "a""b". The name thus
// stays one identifier whatever characters it has.
std::string quote_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

OperandResolver::OperandResolver(const SchemaLookup& schema, const RequestInfo* request,
                                 std::chrono::sys_time<std::chrono::milliseconds> now)
    : schema_(schema), request_(request), now_(now) {}

// The counter is raised before use and never reset, giving __qz1, __qz2 and so on. Two joins or
// nested subqueries built by one resolver can therefore not shadow each other.
std::string OperandResolver::next_alias() { return "__qz" + std::to_string(++alias_counter_); }

Result<const std::vector<FieldRef>*> OperandResolver::fields_of(std::string_view collection) {
  // The returned pointer refers to a map entry. Later insertions do not move map entries, so it
  // stays valid while walk loads further collections.
  auto cached = field_cache_.find(collection);
  if (cached != field_cache_.end()) return &cached->second;
  auto fields = schema_.fields(collection);
  if (!fields) return invalid("unknown collection \"" + std::string(collection) + "\"");
  auto inserted = field_cache_.emplace(std::string(collection), std::move(*fields));
  return &inserted.first->second;
}

Result<Value> OperandResolver::resolve(const Operand& operand, std::string_view collection,
                                       std::string_view alias) {
  switch (operand.kind) {
    case Operand::Kind::String:
      return literal_value(operand.text);
    case Operand::Kind::Bool:
      return literal_value(operand.boolean);
    case Operand::Kind::Null:
      return literal_value(nullptr);
    case Operand::Kind::Number: {
      Value value;
      const std::string& text = operand.text;
      // from_chars does not accept a leading plus sign, so it is stepped over here; a minus sign
      // is left for it to read.
      const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
      const char* end = text.data() + text.size();
      int64_t integer = 0;
      auto [int_end, int_err] = std::from_chars(begin, end, integer);
      // An integer must use up the whole text. "1.5" stops at the point and 9223372036854775808
      // overflows int64_t, so both are read again as a double; "42" stays an exact integer.
      if (int_err == std::errc() && int_end == end) {
        value = literal_value(integer);
      } else {
        double real = 0;
        auto [real_end, real_err] = std::from_chars(begin, end, real);
        if (real_err != std::errc() || real_end != end || !std::isfinite(real))
          return invalid("number " + text + " is out of range");
        value = literal_value(real);
      }
      // The spelling is kept beside the parsed value, since "007" and "7" give the same number but
      // differ as text.
      value.number_text = text;
      return value;
    }
    case Operand::Kind::Identifier:
      break;
  }

  const std::string& path = operand.text;
  // The check comes before the split, so a colon anywhere in the path is refused, including in
  // @request paths and JSON keys.
  if (path.find(':') != std::string::npos)
    return invalid("modifier \"" + path.substr(path.find(':')) + "\" is not supported");
  auto segments = split(path, '.');
  if (segments.front() == "@now" || segments.front() == "@todayStart" ||
      segments.front() == "@todayEnd") {
    if (segments.size() > 1) return invalid("\"" + path + "\" is not a valid name");
    using namespace std::chrono;
    // now_ is fixed when the resolver is built, so all macros of one filter see the same instant.
    // The days are UTC days: for 2024-05-10 14:30 @todayStart is 2024-05-10 00:00:00.000 and
    // @todayEnd is 23:59:59.999 of the same day.
    SysMillis instant = now_;
    if (segments.front() == "@todayStart") instant = floor<days>(now_);
    if (segments.front() == "@todayEnd") instant = floor<days>(now_) + days{1} - milliseconds{1};
    return literal_value(format_datetime(instant));
  }
  if (segments.front() == "@request") return resolve_request(segments, path, collection);
  if (segments.front().front() == '@') return invalid("unknown name \"" + segments.front() + "\"");
  return resolve_field_path(collection, alias, segments, path);
}

Result<Value> OperandResolver::resolve_field_path(std::string_view collection,
                                                  std::string_view alias,
                                                  const std::vector<std::string>& segments,
                                                  const std::string& path) {
  // The empty from means that no join exists yet and columns are read straight from the filtered
  // row under its alias.
  Chain chain{std::string(collection), std::string(alias), {}, false};
  return walk(std::move(chain), segments, 0, path, true);
}

// Follows relation hops through LEFT JOINs so a missing target still yields one (NULL) row and
// never changes the row count of the filtered query: the chain lives inside a subquery.
Result<Value> OperandResolver::walk(Chain chain, const std::vector<std::string>& segments,
                                    std::size_t first, const std::string& path, bool from_row) {
  // The first join needs something on its left. The one-row (SELECT 1) supplies it and guarantees
  // a row even when no LEFT JOIN finds a match.
  auto add_join = [&](const Sql& join) {
    if (chain.from.text.empty()) chain.from += "(SELECT 1) AS " + next_alias();
    chain.from += join;
  };
  Value value;
  for (std::size_t i = first; i < segments.size(); ++i) {
    auto fields = fields_of(chain.collection);
    if (auto* err = std::get_if<QueryError>(&fields)) return *err;
    const FieldRef* field =
        find_field(*std::get<const std::vector<FieldRef>*>(fields), segments[i]);
    // Each segment is checked against the collection reached so far, so hidden fields are refused
    // behind relations as well as on the row itself.
    if (!field || is_hidden(*field)) {
      if (segments.size() == 1) return invalid("unknown field \"" + path + "\"");
      return invalid("unknown field \"" + segments[i] + "\" in \"" + path + "\"");
    }
    const std::string column = quote_identifier(chain.alias) + "." + quote_identifier(field->name);
    const bool last = i + 1 == segments.size();
    // The remaining segments become one JSON path, passed as a bound parameter, so the loop ends
    // here. For malformed JSON the CASE has no ELSE and gives NULL, which keeps json_extract from
    // failing the query.
    if (field->kind == FieldKind::Json && !last) {
      value.expr =
          Sql{"json_extract(CASE WHEN json_valid(" + column + ") THEN " + column + " END, ?)",
              {json_path(segments, i + 1)}};
      value.kind = FieldKind::Json;
      break;
    }
    if (last) {
      value.kind = field->kind;
      if (field->multiple) {
        std::string each = next_alias();
        // The += operators group from the right: the alias is appended to the json_each text
        // first, and that result then goes behind LEFT JOIN.
        add_join(Sql{" LEFT JOIN ", {}} += json_each_of(column) += " AS " + each);
        value.expr = Sql{quote_identifier(each) + ".value", {}};
        chain.multi = true;
      } else {
        value.expr = Sql{column, {}};
        // Only a column read without any join from the filtered row counts as direct.
        value.direct_column = from_row && chain.from.text.empty();
      }
      break;
    }
    if (field->kind != FieldKind::Relation)
      return invalid("\"" + segments[i] + "\" in \"" + path + "\" is not a relation");
    // The limit bounds the number of joins, also for relations that lead back to their own
    // collection. A chain started by relation_from_literal already stands at one.
    if (++chain.hops > kMaxRelationHops)
      return invalid("\"" + path + "\" follows more than " + std::to_string(kMaxRelationHops) +
                     " relations");
    std::string target = next_alias();
    std::string table = quote_identifier(schema_.table_name(field->relation_collection));
    // A multiple relation needs two joins: json_each spreads the stored ids into rows, then the
    // target table is matched on each id. An id without a record keeps its row, with NULL columns.
    if (field->multiple) {
      std::string each = next_alias();
      add_join(Sql{" LEFT JOIN ", {}} += json_each_of(column) += " AS " + each);
      add_join(Sql{" LEFT JOIN " + table + " AS " + target + " ON " + target + ".\"id\" = " + each +
                       ".value",
                   {}});
      chain.multi = true;
    } else {
      add_join(Sql{
          " LEFT JOIN " + table + " AS " + target + " ON " + target + ".\"id\" = " + column, {}});
    }
    // From here on the next segment is looked up in the target collection and read through the
    // alias of the join just added.
    chain.collection = field->relation_collection;
    chain.alias = target;
  }

  if (chain.from.text.empty()) return value;
  // Several rows cannot be folded into one scalar, so the joins are handed over in from, and the
  // comparison has to place expr inside that chain.
  if (chain.multi) {
    value.multi = true;
    value.from = std::move(chain.from);
    return value;
  }
  // For customer.name on orders under alias r this gives (SELECT "__qz1"."name" FROM (SELECT 1) AS
  // __qz2 LEFT JOIN ... ON __qz1."id" = "r"."customer"). The parameters of expr are appended
  // before those of from, matching the order of their placeholders.
  Sql scalar{"(SELECT ", {}};
  scalar += value.expr;
  scalar += " FROM ";
  scalar += chain.from;
  scalar += ")";
  value.expr = std::move(scalar);
  value.direct_column = false;
  return value;
}

Result<Value> OperandResolver::from_json(const nlohmann::json& json) {
  // The array is bound as one JSON text and spread by json_each. Through the LEFT JOIN an empty
  // array still gives one row, whose value is NULL.
  if (json.is_array()) {
    Value value;
    std::string seed = next_alias();
    std::string each = next_alias();
    value.from = Sql{"(SELECT 1) AS " + seed + " LEFT JOIN json_each(?) AS " + each, {json.dump()}};
    value.expr = Sql{each + ".value", {}};
    value.multi = true;
    return value;
  }
  // SQL has no object value, so an object is compared as its JSON text.
  if (json.is_object()) return literal_value(json.dump());
  if (json.is_number_float() && !std::isfinite(json.get<double>())) return literal_value(nullptr);
  return literal_value(json);
}

Result<Value> OperandResolver::relation_from_literal(const FieldRef& field,
                                                     const nlohmann::json& ids,
                                                     const std::vector<std::string>& segments,
                                                     std::size_t next, const std::string& path) {
  Chain chain;
  // Going from the id in the request to its record is already one relation, so it counts against
  // the hop limit.
  chain.hops = 1;
  chain.collection = field.relation_collection;
  chain.alias = next_alias();
  std::string table = quote_identifier(schema_.table_name(field.relation_collection));
  std::string seed = next_alias();
  if (ids.is_array()) {
    std::string each = next_alias();
    chain.from =
        Sql{"(SELECT 1) AS " + seed + " LEFT JOIN json_each(?) AS " + each + " LEFT JOIN " + table +
                " AS " + chain.alias + " ON " + chain.alias + ".\"id\" = " + each + ".value",
            {ids.dump()}};
    chain.multi = true;
  } else {
    // Anything but a string becomes NULL. No id equals NULL, so the join finds nothing and the
    // columns behind it read as NULL.
    SqlValue id = ids.is_string() ? SqlValue(ids.get<std::string>()) : SqlValue(nullptr);
    chain.from = Sql{"(SELECT 1) AS " + seed + " LEFT JOIN " + table + " AS " + chain.alias +
                         " ON " + chain.alias + ".\"id\" = ?",
                     {id}};
  }
  // For @request.auth.role.name with role "r1", the roles table is joined on the bound "r1" and
  // walk goes on at segment 3, "name".
  return walk(std::move(chain), segments, next, path, false);
}

Result<Value> OperandResolver::resolve_request(const std::vector<std::string>& segments,
                                               const std::string& path,
                                               std::string_view collection) {
  // A missing request is refused before any section is examined, which is what keeps @request out
  // of sorts.
  if (!request_) return invalid("\"" + path + "\" cannot be used here");
  const std::size_t n = segments.size();
  // A bare "@request" leaves the section empty, matches no branch and ends in the unknown name
  // error at the bottom.
  const std::string section = n > 1 ? segments[1] : "";
  if ((section == "method" || section == "context") && n == 2)
    return literal_value(section == "method" ? request_->method : request_->context);
  if (section == "headers" && n == 3) {
    // Header names match case-insensitively, with "_" standing for "-".
    auto normal = [](std::string name) {
      // Both sides go through the same mapping, so X-Token, x-token and x_token all become
      // x_token.
      for (char& c : name)
        c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return name;
    };
    if (request_->headers.is_object())
      for (const auto& [name, value] : request_->headers.items())
        if (normal(name) == normal(segments[2])) return from_json(value);
    return literal_value(nullptr);
  }
  if (section == "query" && n >= 3) {
    if (!request_->query.is_object()) return literal_value(nullptr);
    return from_json(navigate(request_->query, segments, 2));
  }
  if (section == "body" && n >= 3) {
    const nlohmann::json& body = request_->body;
    // A body that is not an object, or lacks the key, gives null; a filter may thus test for a
    // field the request did not send.
    nlohmann::json top = body.is_object() ? body.value(segments[2], nlohmann::json()) : nullptr;
    if (n == 3) return from_json(top);
    auto fields = fields_of(collection);
    if (auto* err = std::get_if<QueryError>(&fields)) return *err;
    const FieldRef* field =
        find_field(*std::get<const std::vector<FieldRef>*>(fields), segments[2]);
    // The body holds only ids for a relation. A longer path such as @request.body.customer.name
    // therefore reads the record from the database, while other fields are followed inside the
    // body itself.
    if (field && field->kind == FieldKind::Relation)
      return relation_from_literal(*field, top, segments, 3, path);
    return from_json(navigate(top, segments, 3));
  }
  if (section == "auth" && n >= 3) {
    const nlohmann::json& auth = request_->auth;
    // Anonymous: every auth value is blank, whatever the path names.
    if (!auth.is_object()) return literal_value(nullptr);
    const std::string& key = segments[2];
    if (n == 3 && (key == "id" || key == "collectionId" || key == "collectionName"))
      return from_json(auth.value(key, nlohmann::json()));
    // The caller's rights, resolved by the server from the permission catalogue (no field).
    if (n == 3 && key == "rights") return from_json(auth.value(key, nlohmann::json::array()));
    // Beyond the fixed keys a name must be a visible field in the caller's own collection, which
    // need not be the collection being filtered. A mistyped name is then an error for signed-in
    // callers instead of a silent null.
    auto auth_collection = auth.value("collectionName", std::string());
    auto fields = fields_of(auth_collection);
    if (auto* err = std::get_if<QueryError>(&fields)) return *err;
    const FieldRef* field = find_field(*std::get<const std::vector<FieldRef>*>(fields), key);
    if (!field || is_hidden(*field)) return invalid("unknown field \"" + path + "\"");
    nlohmann::json top = auth.value(key, nlohmann::json());
    if (n == 3) return from_json(top);
    if (field->kind == FieldKind::Relation)
      return relation_from_literal(*field, top, segments, 3, path);
    if (field->kind == FieldKind::Json) return from_json(navigate(top, segments, 3));
    return invalid("\"" + key + "\" in \"" + path + "\" is not a relation");
  }
  return invalid("unknown name \"" + path + "\"");
}

}  // namespace qz::query
