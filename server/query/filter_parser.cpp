/*
 * Turns the tokens of a filter into a tree of And and Or chains with comparisons as leaves.
 * parse_filter checks the length, runs tokenize and hands the tokens to a Parser, whose methods
 * descend from || to && to a single comparison and start again at each parenthesis. Errors travel
 * up as values, so every step checks its result before going on. Field names are not checked here.
 */
#include "server/query/filter_parser.h"

namespace qz::query {
namespace {

QueryError error_at(const Token& token, std::string_view what) {
  return QueryError{"Invalid filter: " + std::string(what) + " at character " +
                    std::to_string(token.pos + 1) + "."};
}

struct OperatorInfo {
  CompareOp op;
  bool any;
};

// Splits off the leading "?", so "?!=" gives Neq with any set. "=" has no branch because Eq is the
// default; an operator added to the lexer but not here would silently become Eq.
OperatorInfo operator_info(std::string_view text) {
  bool any = !text.empty() && text.front() == '?';
  if (any) text.remove_prefix(1);
  CompareOp op = CompareOp::Eq;
  if (text == "!=")
    op = CompareOp::Neq;
  else if (text == ">")
    op = CompareOp::Gt;
  else if (text == ">=")
    op = CompareOp::Gte;
  else if (text == "<")
    op = CompareOp::Lt;
  else if (text == "<=")
    op = CompareOp::Lte;
  else if (text == "~")
    op = CompareOp::Like;
  else if (text == "!~")
    op = CompareOp::NotLike;
  return {op, any};
}

std::string describe(const Token& token) {
  switch (token.type) {
    case TokenType::End:
      return "end of filter";
    case TokenType::String:
      return "text";
    default:
      return "\"" + token.text + "\"";
  }
}

// Recursive descent: or := and ("||" and)* ; and := primary ("&&" primary)* ;
// primary := "(" or ")" | operand operator operand. Only "(" recurses, so the depth cap bounds
// the stack.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Result<Expr> parse() {
    auto expr = parse_or(0);
    if (std::holds_alternative<QueryError>(expr)) return expr;
    // A complete expression may be followed by leftovers, such as a stray ")" or a second word.
    // Without this check they would be ignored and the filter would mean less than was written.
    if (peek().type != TokenType::End) return error_at(peek(), "unexpected " + describe(peek()));
    return expr;
  }

 private:
  const Token& peek() const { return tokens_[pos_]; }
  // Called only after the current token proved to be something other than End. End is therefore
  // never consumed, and pos_ stays inside the list.
  const Token& next() { return tokens_[pos_++]; }

  Result<Expr> parse_or(int depth) { return parse_chain(depth, TokenType::Or, Expr::Kind::Or); }

  Result<Expr> parse_and(int depth) { return parse_chain(depth, TokenType::And, Expr::Kind::And); }

  // Parses items separated by joiner. An Or chain takes And chains as its items, which makes &&
  // bind tighter: a || b && c becomes Or(a, And(b, c)).
  Result<Expr> parse_chain(int depth, TokenType joiner, Expr::Kind kind) {
    Expr chain;
    chain.kind = kind;
    do {
      auto item = kind == Expr::Kind::Or ? parse_and(depth) : parse_primary(depth);
      if (std::holds_alternative<QueryError>(item)) return item;
      auto& child = std::get<Expr>(item);
      // (a || b) || c flattens into one chain.
      if (child.kind == kind) {
        // Only parentheses can bring in a child of the same kind. Merging it keeps the order of
        // the terms and the tree shallow.
        for (auto& grandchild : child.children) chain.children.push_back(std::move(grandchild));
      } else {
        chain.children.push_back(std::move(child));
      }
    } while (peek().type == joiner && (next(), true));
    // A chain of one is replaced by its item, so a lone comparison comes back without And or Or
    // around it.
    if (chain.children.size() == 1) return std::move(chain.children.front());
    return chain;
  }

  Result<Expr> parse_primary(int depth) {
    if (peek().type == TokenType::LeftParen) {
      // The reference stays valid after next(), since tokens_ does not change once the parser is
      // built.
      const Token& open = next();
      // depth starts at 0, so 32 nested levels pass and the 33rd is refused before it recurses.
      if (depth + 1 > kMaxNestingDepth)
        return error_at(
            open, "parentheses nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
      if (peek().type == TokenType::RightParen) return error_at(peek(), "empty parentheses");
      auto inner = parse_or(depth + 1);
      if (std::holds_alternative<QueryError>(inner)) return inner;
      if (peek().type != TokenType::RightParen)
        return error_at(peek(), "expected \")\" but found " + describe(peek()));
      next();
      return inner;
    }
    Expr expr;
    auto left = parse_operand();
    if (auto* err = std::get_if<QueryError>(&left)) return *err;
    if (peek().type != TokenType::Operator)
      return error_at(peek(), "expected an operator but found " + describe(peek()));
    auto info = operator_info(next().text);
    auto right = parse_operand();
    if (auto* err = std::get_if<QueryError>(&right)) return *err;
    expr.compare = Comparison{std::move(std::get<Operand>(left)), info.op, info.any,
                              std::move(std::get<Operand>(right))};
    return expr;
  }

  // Either side of an operator may be a field or a literal, so "" = note parses like note = "". A
  // parenthesis or End is an error here, which also makes a blank filter fail.
  Result<Operand> parse_operand() {
    const Token& token = peek();
    Operand operand;
    operand.pos = token.pos;
    operand.text = token.text;
    switch (token.type) {
      case TokenType::String:
        operand.kind = Operand::Kind::String;
        break;
      case TokenType::Number:
        operand.kind = Operand::Kind::Number;
        break;
      case TokenType::Identifier:
        operand.kind = Operand::Kind::Identifier;
        break;
      case TokenType::Keyword:
        // The lexer marks only true, false and null as keywords, so whatever is not null is a
        // bool.
        operand.kind = token.text == "null" ? Operand::Kind::Null : Operand::Kind::Bool;
        operand.boolean = token.text == "true";
        break;
      default:
        return error_at(token, "expected a value or a field but found " + describe(token));
    }
    next();
    return operand;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<Expr> parse_filter(std::string_view filter) {
  // Checked before tokenizing, so overlong input costs no scan. The size counts bytes, and exactly
  // kMaxFilterLength still passes.
  if (filter.size() > kMaxFilterLength)
    return QueryError{"Invalid filter: it is longer than " + std::to_string(kMaxFilterLength) +
                      " characters."};
  auto tokens = tokenize(filter);
  if (auto* err = std::get_if<QueryError>(&tokens)) return *err;
  return Parser(std::move(std::get<std::vector<Token>>(tokens))).parse();
}

}  // namespace qz::query
