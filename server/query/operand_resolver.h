// Turns a filter or sort operand (field path, @request path, macro, literal) into SQL.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/query/filter.h"
#include "server/query/filter_parser.h"

namespace qz::query {

// SQL text with its bound values, in placeholder order.
struct Sql {
  std::string text;
  std::vector<SqlValue> params;

  Sql& operator+=(std::string_view more) {
    text += more;
    return *this;
  }
  Sql& operator+=(const Sql& more) {
    text += more.text;
    params.insert(params.end(), more.params.begin(), more.params.end());
    return *this;
  }
};

// One side of a comparison.
struct Value {
  // A literal stays unbound until the comparison knows the other side's field kind.
  bool is_literal = false;
  nlohmann::json literal;   // string, number, bool or null
  std::string number_text;  // a number as written in the filter

  // Otherwise an SQL expression; when `multi` it is valid only inside the `from` chain, which
  // yields one row per value (and one NULL row when there is none).
  Sql expr;
  Sql from;
  bool multi = false;
  bool direct_column = false;  // a plain column of the filtered row
  std::optional<FieldKind> kind;
};

std::string quote_identifier(std::string_view name);

class OperandResolver {
 public:
  // `request` is null for sorts, where @request paths are refused.
  OperandResolver(const SchemaLookup& schema, const RequestInfo* request,
                  std::chrono::sys_time<std::chrono::milliseconds> now);

  Result<Value> resolve(const Operand& operand, std::string_view collection,
                        std::string_view alias);

 private:
  struct Chain {
    std::string collection;
    std::string alias;
    Sql from;
    bool multi = false;
    int hops = 0;
  };

  Result<const std::vector<FieldRef>*> fields_of(std::string_view collection);
  Result<Value> resolve_field_path(std::string_view collection, std::string_view alias,
                                   const std::vector<std::string>& segments,
                                   const std::string& path);
  Result<Value> walk(Chain chain, const std::vector<std::string>& segments, std::size_t first,
                     const std::string& path, bool from_row);
  Result<Value> resolve_request(const std::vector<std::string>& segments, const std::string& path,
                                std::string_view collection);
  Result<Value> from_json(const nlohmann::json& value);
  Result<Value> relation_from_literal(const FieldRef& field, const nlohmann::json& ids,
                                      const std::vector<std::string>& segments, std::size_t next,
                                      const std::string& path);
  std::string next_alias();

  const SchemaLookup& schema_;
  const RequestInfo* request_;
  std::chrono::sys_time<std::chrono::milliseconds> now_;
  std::map<std::string, std::vector<FieldRef>, std::less<>> field_cache_;
  int alias_counter_ = 0;
};

}  // namespace qz::query
