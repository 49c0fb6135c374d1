/*
 * Translates a comma-separated sort such as "-total,customer.name" into the terms of an ORDER BY
 * clause with their parameters. Each key is trimmed, stripped of one sign, checked by
 * is_field_path and resolved by a single OperandResolver shared by all keys. The first bad key
 * ends the translation with an error, so no partial result gets out.
 */
#include <algorithm>

#include "server/query/filter.h"
#include "server/query/operand_resolver.h"

namespace qz::query {
namespace {

// The result is a view into the caller's text, so it must not outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts "a" and "a.b" but refuses "", ".a", "a." and "a..b". The resolver thus gets no empty
// segment and no name with "@" or ":".
bool is_field_path(std::string_view text) {
  bool segment_start = true;
  for (char c : text) {
    bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == '.' && !segment_start) {
      segment_start = true;
    } else if (word) {
      segment_start = false;
    } else {
      return false;
    }
  }
  return !segment_start;
}

QueryError invalid_sort(std::string_view key) {
  std::string shown;
  // Control characters and bytes outside ASCII are shown as "?", whether char is signed or not, so
  // the message stays printable.
  for (char c : key) shown += (c >= ' ' && c < 0x7f) ? c : '?';
  return QueryError{"Invalid sort field \"" + shown + "\"."};
}

}  // namespace

Result<SqlFragment> translate_sort(std::string_view sort, std::string_view collection,
                                   std::string_view alias, const SchemaLookup& schema) {
  if (sort.size() > kMaxFilterLength)
    return QueryError{"Invalid sort: it is longer than " + std::to_string(kMaxFilterLength) +
                      " characters."};
  // Checked up front because an empty sort or a lone @random never reaches the resolver and would
  // otherwise pass for an unknown collection.
  if (!schema.fields(collection))
    return QueryError{"Invalid sort: unknown collection \"" + std::string(collection) + "\"."};
  OperandResolver resolver(schema, nullptr, {});
  SqlFragment out;
  std::size_t start = 0;
  while (start <= sort.size()) {
    // For the last key find returns npos, which min turns into the length. In "a,-b" the second
    // key ends at 4, start becomes 5, and the loop stops.
    std::size_t end = std::min(sort.find(',', start), sort.size());
    std::string_view key = trim(sort.substr(start, end - start));
    start = end + 1;
    // Empty keys are skipped, so "a,,b" equals "a,b"; a lone "-" gets past this check and fails in
    // is_field_path.
    if (key.empty()) continue;
    std::string direction = " ASC";
    if (key.front() == '-' || key.front() == '+') {
      if (key.front() == '-') direction = " DESC";
      key.remove_prefix(1);
    }
    if (!out.sql.empty()) out.sql += ", ";
    if (key == "@random") {
      out.sql += "RANDOM()";
      continue;
    }
    if (!is_field_path(key)) return invalid_sort(key);
    Operand operand{Operand::Kind::Identifier, std::string(key), false, 0};
    auto value = resolver.resolve(operand, collection, alias);
    if (std::holds_alternative<QueryError>(value)) return invalid_sort(key);
    auto& resolved = std::get<Value>(value);
    // A multi value has no single place in an order.
    if (resolved.multi) return invalid_sort(key);
    // A field path resolves to an expression and never to a literal, so expr is filled here.
    out.sql += resolved.expr.text + direction;
    out.params.insert(out.params.end(), resolved.expr.params.begin(), resolved.expr.params.end());
  }
  return out;
}

}  // namespace qz::query
