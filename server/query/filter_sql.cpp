// Filter text -> WHERE fragment; the semantics are listed at translate_filter in filter.h.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "server/query/datetime.h"
#include "server/query/filter.h"
#include "server/query/filter_parser.h"
#include "server/query/operand_resolver.h"

namespace qz::query {
namespace {

// Decides in bind_literal whether numbers and booleans are bound as text. Kinds not listed, Number
// and Bool among them, take the default.
bool is_textual(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text:
    case FieldKind::Email:
    case FieldKind::Url:
    case FieldKind::Select:
    case FieldKind::File:
    case FieldKind::Relation:
    case FieldKind::Password:
    case FieldKind::Date:
    case FieldKind::Autodate:
      return true;
    default:
      return false;
  }
}

// Integers are tried first so that large ones keep all their digits; a fraction or a value beyond
// int64_t falls through to double. Both attempts must use up the whole text, so "12abc" gives
// nullopt. from_chars also reads "inf" and "nan", which isfinite drops.
std::optional<SqlValue> number_from_text(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = begin + text.size();
  int64_t integer = 0;
  auto [int_end, int_err] = std::from_chars(begin, end, integer);
  if (int_err == std::errc() && int_end == end) return integer;
  double real = 0;
  auto [real_end, real_err] = std::from_chars(begin, end, real);
  if (real_err == std::errc() && real_end == end && std::isfinite(real)) return real;
  return std::nullopt;
}

// The bound form of a literal compared with a field of kind `other`.
SqlValue bind_literal(const Value& value, std::optional<FieldKind> other) {
  const nlohmann::json& literal = value.literal;
  if (literal.is_null()) return nullptr;
  if (literal.is_boolean()) {
    if (other && is_textual(*other)) return std::string(literal.get<bool>() ? "true" : "false");
    return int64_t{literal.get<bool>() ? 1 : 0};
  }
  if (literal.is_number()) {
    // For a text column the number is bound as text, so number = 42 binds '42'. number_text is
    // preferred because dump() prints the parsed value, which can turn 1.50 into 1.5.
    if (other && is_textual(*other))
      return value.number_text.empty() ? literal.dump() : value.number_text;
    if (literal.is_number_float()) return literal.get<double>();
    // SqlValue holds signed integers, so 9223372036854775808 would turn negative through
    // get<int64_t>; as a double it loses precision but keeps its size.
    if (literal.is_number_unsigned() && literal.get<uint64_t>() > INT64_MAX)
      return static_cast<double>(literal.get<uint64_t>());
    return literal.get<int64_t>();
  }
  std::string text = literal.is_string() ? literal.get<std::string>() : literal.dump();
  // Quoted text takes the form of the field it meets: total > "10" binds the number 10, and a date
  // with offset +01:00 is bound in UTC. Text that does not convert is bound unchanged at the end.
  if (other == FieldKind::Number) {
    if (auto number = number_from_text(text)) return *number;
  } else if (other == FieldKind::Bool) {
    if (text == "true") return int64_t{1};
    if (text == "false") return int64_t{0};
  } else if (other == FieldKind::Date || other == FieldKind::Autodate) {
    if (auto normal = normalize_datetime(text)) return *normal;
  }
  return text;
}

// Supplies the text of a ~ pattern. Null becomes "", whose pattern "%%" matches everything.
// Doubles go through JSON because std::to_string would write 2.5 as 2.500000.
std::string as_text(const SqlValue& value) {
  if (std::holds_alternative<std::string>(value)) return std::get<std::string>(value);
  if (std::holds_alternative<int64_t>(value)) return std::to_string(std::get<int64_t>(value));
  if (std::holds_alternative<double>(value)) return nlohmann::json(std::get<double>(value)).dump();
  return "";
}

// Null and empty text count as the same blank value; 0 and false do not.
bool is_blank(const SqlValue& value) {
  return std::holds_alternative<std::nullptr_t>(value) ||
         (std::holds_alternative<std::string>(value) && std::get<std::string>(value).empty());
}

// Text with a % is taken as a finished pattern and left alone, so "50%" means "starts with 50".
// Other text is wrapped and its wildcards escaped: a_b becomes %a\_b%.
std::string contains_pattern(const std::string& text) {
  if (text.find('%') != std::string::npos) return text;
  std::string pattern = "%";
  for (char c : text) {
    if (c == '\\' || c == '_') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// One operand ready for SQL. bound has meaning only when literal is true; direct lets blank_test
// use the form that suits an index.
struct Side {
  Sql sql;
  bool literal = false;
  bool direct = false;
  SqlValue bound;
};

Sql coalesced(const Side& side) {
  Sql out{"COALESCE(", {}};
  out += side.sql;
  out += ", '')";
  return out;
}

// Parts must be given in the order they appear in the SQL, since parameters are collected along
// with the text and matched to each ? by position.
Sql join(std::initializer_list<Sql> parts) {
  Sql out;
  for (const auto& part : parts) out += part;
  return out;
}

// For fixed SQL without placeholders, as the parameter list is empty.
Sql text(std::string value) { return Sql{std::move(value), {}}; }

// `column is blank` / `column is not blank`, written so that an index on the column helps.
Sql blank_test(const Side& side, bool equal) {
  // This form names the column twice. Other expressions may carry parameters or a subquery, so the
  // COALESCE form below names them once.
  if (side.direct)
    return equal
               ? join({text("("), side.sql, text(" = '' OR "), side.sql, text(" IS NULL)")})
               : join({text("("), side.sql, text(" != '' AND "), side.sql, text(" IS NOT NULL)")});
  return join({coalesced(side), text(equal ? " = ''" : " != ''")});
}

Sql condition(const Side& left, CompareOp op, const Side& right) {
  switch (op) {
    case CompareOp::Eq:
    case CompareOp::Neq: {
      // != against a literal is written IS NOT, so payment_status != "paid" also finds rows where
      // the column is NULL. With a plain != those rows would yield NULL and drop out.
      const bool eq = op == CompareOp::Eq;
      // Blank literals go first: a bound NULL compared with = is never true, so the general
      // literal branch would find nothing.
      if (right.literal && is_blank(right.bound)) return blank_test(left, eq);
      if (left.literal && is_blank(left.bound)) return blank_test(right, eq);
      // A non-blank literal never equals NULL, so the plain column stays index-friendly.
      if (right.literal || left.literal)
        return join({left.sql, text(eq ? " = " : " IS NOT "), right.sql});
      return join({coalesced(left), text(eq ? " = " : " != "), coalesced(right)});
    }
    case CompareOp::Gt:
      return join({left.sql, text(" > "), right.sql});
    case CompareOp::Gte:
      return join({left.sql, text(" >= "), right.sql});
    case CompareOp::Lt:
      return join({left.sql, text(" < "), right.sql});
    case CompareOp::Lte:
      return join({left.sql, text(" <= "), right.sql});
    case CompareOp::Like:
    case CompareOp::NotLike: {
      Sql pattern;
      if (right.literal) {
        pattern = Sql{"?", {contains_pattern(as_text(right.bound))}};
      } else {
        // Escapes the column's text at run time, so its wildcards match literally. The backslash
        // has to be replaced first, or the ones added for % and _ would be doubled.
        pattern = join({text("('%' || replace(replace(replace("), coalesced(right),
                        text(", '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%')")});
      }
      return join({coalesced(left), text(op == CompareOp::Like ? " LIKE " : " NOT LIKE "), pattern,
                   text(" ESCAPE '\\'")});
    }
  }
  return text("0");
}

// Turns a parsed tree into SQL, with emit and emit_chain calling each other down to the
// comparisons. It keeps views of the collection and alias and passes the resolver a pointer to the
// request, so all three must outlive it.
class Translator {
 public:
  Translator(const SchemaLookup& schema, const RequestInfo& request, std::string_view collection,
             std::string_view alias, SysMillis now)
      : resolver_(schema, &request, now), collection_(collection), alias_(alias) {}

  Result<Sql> emit(const Expr& expr) {
    if (expr.kind == Expr::Kind::Compare) return emit_compare(expr.compare);
    return emit_chain(expr, 0, expr.children.size());
  }

 private:
  // Balanced, so that a long "a || b || c ..." stays far below SQLite's expression depth limit.
  Result<Sql> emit_chain(const Expr& expr, std::size_t begin, std::size_t end) {
    // Works on the half-open range [begin, end), which must not be empty. Four children become ((1
    // OR 2) OR (3 OR 4)), and depth grows with the logarithm of the count. Regrouping leaves the
    // result and the parameter order as they were.
    if (end - begin == 1) return emit(expr.children[begin]);
    std::size_t middle = begin + (end - begin) / 2;
    auto left = emit_chain(expr, begin, middle);
    if (std::holds_alternative<QueryError>(left)) return left;
    auto right = emit_chain(expr, middle, end);
    if (std::holds_alternative<QueryError>(right)) return right;
    return join({text("("), std::get<Sql>(left),
                 text(expr.kind == Expr::Kind::And ? " AND " : " OR "), std::get<Sql>(right),
                 text(")")});
  }

  Result<Sql> emit_compare(const Comparison& cmp) {
    auto left_value = resolver_.resolve(cmp.left, collection_, alias_);
    if (auto* err = std::get_if<QueryError>(&left_value)) return *err;
    auto right_value = resolver_.resolve(cmp.right, collection_, alias_);
    if (auto* err = std::get_if<QueryError>(&right_value)) return *err;
    const Value& l = std::get<Value>(left_value);
    const Value& r = std::get<Value>(right_value);

    // A contains search works on the text as written: "2026-03-05" finds that day.
    const bool like = cmp.op == CompareOp::Like || cmp.op == CompareOp::NotLike;
    // Each side is bound by the kind of the opposite one, which is how a literal learns the type
    // of its field.
    Side left = side(l, like ? std::nullopt : r.kind);
    Side right = side(r, like ? std::nullopt : l.kind);
    Sql cond = condition(left, cmp.op, right);
    if (!l.multi && !r.multi) return cond;

    // With two multi-valued sides the comma forms every pair of values. FROM precedes WHERE in the
    // SQL, so its parameters must also come before those of cond.
    Sql from;
    if (l.multi) from += l.from;
    if (l.multi && r.multi) from += ", ";
    if (r.multi) from += r.from;
    // The ?-form needs one matching row. The plain form demands that no row fails, and IS NOT 1
    // counts a NULL comparison as a failure. An empty tags list still yields one row with a NULL
    // value through the LEFT JOIN, so tags = "x" is false for it.
    if (cmp.any)
      return join({text("EXISTS (SELECT 1 FROM "), from, text(" WHERE "), cond, text(")")});
    return join(
        {text("NOT EXISTS (SELECT 1 FROM "), from, text(" WHERE ("), cond, text(") IS NOT 1)")});
  }

  static Side side(const Value& value, std::optional<FieldKind> other_kind) {
    Side side;
    if (value.is_literal) {
      side.literal = true;
      // Kept apart from the SQL parameters because condition() inspects the value for blankness
      // and builds LIKE patterns from it.
      side.bound = bind_literal(value, other_kind);
      side.sql = Sql{"?", {side.bound}};
    } else {
      side.sql = value.expr;
      side.direct = value.direct_column;
    }
    return side;
  }

  OperandResolver resolver_;
  std::string_view collection_;
  std::string_view alias_;
};

}  // namespace

Result<SqlFragment> translate_filter(std::string_view filter, std::string_view collection,
                                     std::string_view alias, const SchemaLookup& schema,
                                     const RequestInfo& request) {
  if (filter.size() > kMaxFilterLength)
    return QueryError{"Invalid filter: it is longer than " + std::to_string(kMaxFilterLength) +
                      " characters."};
  auto tokens = tokenize(filter);
  if (auto* err = std::get_if<QueryError>(&tokens)) return *err;
  // Only the End token is left, so the filter is blank or just comments. It returns a true
  // condition that fits after WHERE, before the collection is looked up.
  if (std::get<std::vector<Token>>(tokens).size() == 1) return SqlFragment{"1=1", {}};
  auto tree = parse_filter(filter);
  if (auto* err = std::get_if<QueryError>(&tree)) return *err;
  if (!schema.fields(collection))
    return QueryError{"Invalid filter: unknown collection \"" + std::string(collection) + "\"."};

  // Read once per filter, so that @now and @todayStart in the same filter refer to the same
  // moment.
  SysMillis now = request.now.value_or(
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
  Translator translator(schema, request, collection, alias, now);
  auto sql = translator.emit(std::get<Expr>(tree));
  if (auto* err = std::get_if<QueryError>(&sql)) return *err;
  auto& out = std::get<Sql>(sql);
  return SqlFragment{std::move(out.text), std::move(out.params)};
}

}  // namespace qz::query
