// Tokens and syntax tree of the filter language, and the parser that builds the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/query/filter.h"

namespace qz::query {

enum class TokenType {
  String,      // quoted text, escapes resolved
  Number,      // text as written
  Identifier,  // field path, @macro or @request path, optionally with a ":modifier"
  Keyword,     // true, false, null
  Operator,    // = != > >= < <= ~ !~ and their ? forms
  And,
  Or,
  LeftParen,
  RightParen,
  End
};

struct Token {
  TokenType type;
  std::string text;
  std::size_t pos;  // offset in the filter text, for error messages
};

Result<std::vector<Token>> tokenize(std::string_view filter);

enum class CompareOp { Eq, Neq, Gt, Gte, Lt, Lte, Like, NotLike };

struct Operand {
  enum class Kind { String, Number, Bool, Null, Identifier };
  Kind kind;
  std::string text;  // string value, number as written, or identifier path
  bool boolean = false;
  std::size_t pos = 0;
};

struct Comparison {
  Operand left;
  CompareOp op;
  bool any = false;  // the ?-form: at least one of the values matches
  Operand right;
};

// A comparison, or an And/Or of two or more children.
struct Expr {
  enum class Kind { Compare, And, Or };
  Kind kind = Kind::Compare;
  Comparison compare;
  std::vector<Expr> children;
};

// Enforces kMaxFilterLength and kMaxNestingDepth. A blank filter is an error here; the
// translator handles it before parsing.
Result<Expr> parse_filter(std::string_view filter);

}  // namespace qz::query
