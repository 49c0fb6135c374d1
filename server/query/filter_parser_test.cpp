/*
 * Feeds filter text to parse_filter and compares the outcome, flattened to a single string, with
 * tables of expected strings. parsed() makes the call and returns either the error message or the
 * tree as drawn by show(), so trees and refusals pass through the same helper. The escape test
 * skips it and reads the Expr itself, because show() adds quotes around text. The last two tests
 * build their input from kMaxNestingDepth and kMaxFilterLength and so follow a change of either
 * constant.
 */
#include "server/query/filter_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qz::query {
namespace {

using ::testing::HasSubstr;

// A compact rendering of the tree: comparisons as "left op right", chains in brackets.
std::string show(const Operand& operand) {
  // The marks tell the operand kinds apart: a = 1 shows as "a = #1", a = '1' as "a = '1'". Bool,
  // Null and Identifier share the default and print bare text, so the parser has to fill text for
  // true, false and null too.
  switch (operand.kind) {
    case Operand::Kind::String:
      return "'" + operand.text + "'";
    case Operand::Kind::Number:
      return "#" + operand.text;
    default:
      return operand.text;
  }
}

std::string show(const Expr& expr) {
  if (expr.kind == Expr::Kind::Compare) {
    // Indexed by the numeric value of CompareOp, so the order must match the enum, from Eq at 0 to
    // NotLike at 7. An operator added in the middle of the enum needs its label at the same place
    // here.
    static const char* ops[] = {"=", "!=", ">", ">=", "<", "<=", "~", "!~"};
    const auto& c = expr.compare;
    return show(c.left) + " " + (c.any ? "?" : "") + ops[static_cast<int>(c.op)] + " " +
           show(c.right);
  }
  // Each child is rendered by the same function, so a chain kept inside another chain would show
  // as nested brackets. That makes visible whether the parser merged it into its parent.
  std::string out = expr.kind == Expr::Kind::And ? "AND[" : "OR[";
  for (std::size_t i = 0; i < expr.children.size(); ++i)
    out += (i ? ", " : "") + show(expr.children[i]);
  return out + "]";
}

std::string parsed(std::string_view filter) {
  auto result = parse_filter(filter);
  if (auto* err = std::get_if<QueryError>(&result)) return "error: " + err->message;
  return show(std::get<Expr>(result));
}

TEST(FilterParser, BuildsTheTree) {
  struct Case {
    const char* filter;
    const char* tree;
  };
  // && binds tighter than ||, parentheses around a single comparison leave no node, and a group
  // joined by the operator of its parent is merged into it: a=1 || (b=2 || c=3) || d=4 is one OR
  // with four children.
  const Case cases[] = {
      {"a = 1", "a = #1"},
      {"a=1&&b=2||c=3", "OR[AND[a = #1, b = #2], c = #3]"},
      {"a=1 || b=2 && c=3", "OR[a = #1, AND[b = #2, c = #3]]"},
      {"(a=1 || b=2) && c=3", "AND[OR[a = #1, b = #2], c = #3]"},
      {"a=1 || (b=2 || c=3) || d=4", "OR[a = #1, b = #2, c = #3, d = #4]"},
      {"((a = 'x'))", "a = 'x'"},
      {"a != 1 && a > 1 && a >= 1 && a < 1 && a <= 1 && a ~ 1 && a !~ 1",
       "AND[a != #1, a > #1, a >= #1, a < #1, a <= #1, a ~ #1, a !~ #1]"},
      {"a ?= 1 || a ?!= 1 || a ?> 1 || a ?>= 1 || a ?< 1 || a ?<= 1 || a ?~ 1 || a ?!~ 1",
       "OR[a ?= #1, a ?!= #1, a ?> #1, a ?>= #1, a ?< #1, a ?<= #1, a ?~ #1, a ?!~ #1]"},
      {"a>=-1.5e3", "a >= #-1.5e3"},
      {"a = .5 && b = +2", "AND[a = #.5, b = #+2]"},
      {"a = true && b = false && c = null", "AND[a = true, b = false, c = null]"},
      {"@request.auth.id != '' && owner.role.name = @request.body.role",
       "AND[@request.auth.id != '', owner.role.name = @request.body.role]"},
      {"created >= @todayStart", "created >= @todayStart"},
      {"meta.items.0.name = 'x'", "meta.items.0.name = 'x'"},
      {"tags:length > 1", "tags:length > #1"},
      {"'left' = name", "'left' = name"},
      // Comments run to the end of the line, also the last one.
      {"a = 1 // first\n&& b = '//not a comment' // last", "AND[a = #1, b = '//not a comment']"},
      {"\n\t a\r\n=\n1 ", "a = #1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.filter), c.tree) << c.filter;
}

TEST(FilterParser, ResolvesEscapesInQuotedText) {
  struct Case {
    const char* filter;
    std::string value;
  };
  const Case cases[] = {
      {R"(a = "say \"hi\"")", "say \"hi\""},
      {R"(a = 'it\'s')", "it's"},
      {R"(a = 'mixed "quotes"')", "mixed \"quotes\""},
      {R"(a = "back\\slash")", "back\\slash"},
      {R"(a = "tab\tnew\nline\r\/")", "tab\tnew\nline\r/"},
      {R"(a = "\u00e9\u4e2d\ud83c\udf55")", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8D\x95"},
      {R"(a = "50\%")", "50\\%"},
      {R"(a = "")", ""},
      {"a = \"raw \xC3\xA9\"", "raw \xC3\xA9"},
  };
  for (const auto& c : cases) {
    auto result = parse_filter(c.filter);
    // ASSERT, not EXPECT: std::get below throws when the result holds an error.
    ASSERT_TRUE(std::holds_alternative<Expr>(result)) << c.filter;
    const auto& right = std::get<Expr>(result).compare.right;
    EXPECT_EQ(right.kind, Operand::Kind::String) << c.filter;
    EXPECT_EQ(right.text, c.value) << c.filter;
  }
}

TEST(FilterParser, RefusesBrokenFilters) {
  struct Case {
    const char* filter;
    const char* message;
  };
  // Positions in messages count from 1 while Token::pos counts from 0: in "a = 1 b = 2" the b has
  // offset 6 and is reported at character 7. The end of "a =" is likewise character 4.
  const Case cases[] = {
      {"a", "expected an operator but found end of filter"},
      {"a =", "expected a value or a field but found end of filter at character 4"},
      {"= 1", "expected a value or a field but found \"=\" at character 1"},
      {"a = 1 b = 2", "unexpected \"b\" at character 7"},
      {"a = 1 &&", "expected a value or a field"},
      {"a = 1 && || b = 2", "expected a value or a field"},
      {"(a = 1", "expected \")\" but found end of filter"},
      {"a = 1)", "unexpected \")\""},
      {"()", "empty parentheses"},
      {"a == 1", "expected a value or a field but found \"=\""},
      {"a = 1 & b = 2", "unexpected character \"&\" at character 7"},
      {"a = 1 | b = 2", "unexpected character \"|\""},
      {"a ! 1", "unexpected character \"!\""},
      {"a ? 1", "unexpected character \"?\""},
      {"a = 'open", "unterminated text at character 5"},
      {"a = \"ends with backslash\\", "unterminated text"},
      {"a = \"\\u12\"", "malformed \\u escape"},
      {"a = \"\\ud800\"", "unpaired surrogate escape"},
      {"a = \"\\udc00\"", "unpaired surrogate escape"},
      {"a = 1.2.3", "malformed number"},
      {"a = 12abc", "malformed number"},
      {"a = 1e", "malformed number"},
      {"a. = 1", "malformed name"},
      {"a..b = 1", "malformed name"},
      {"a: = 1", "missing modifier name"},
      {"a = 1 ;", "unexpected character \";\""},
      {"a = \xC3\xA9", "unexpected character at character 5."},
      {"a = 1 /* no */", "unexpected character \"/\""},
  };
  for (const auto& c : cases) {
    std::string result = parsed(c.filter);
    EXPECT_THAT(result, HasSubstr("error: Invalid filter: ")) << c.filter;
    EXPECT_THAT(result, HasSubstr(c.message)) << c.filter;
  }
}

TEST(FilterParser, CapsNestingDepth) {
  auto nested = [](int depth) {
    return std::string(depth, '(') + "a = 1" + std::string(depth, ')');
  };
  // The limit itself is still accepted and one more level is refused.
  EXPECT_EQ(parsed(nested(kMaxNestingDepth)), "a = #1");
  EXPECT_THAT(parsed(nested(kMaxNestingDepth + 1)), HasSubstr("nested deeper than"));
  // A hostile run of parentheses is refused without exhausting the stack.
  EXPECT_THAT(parsed(std::string(kMaxFilterLength, '(')), HasSubstr("nested deeper than"));
}

TEST(FilterParser, CapsLengthButNotLongFlatChains) {
  // Each round adds 9 characters and the loop stops short of the limit, so the chain is long but
  // has no nesting. It must not count against kMaxNestingDepth.
  std::string chain = "a = 1";
  while (chain.size() + 10 < kMaxFilterLength) chain += " || a = 1";
  EXPECT_THAT(parsed(chain), HasSubstr("OR[a = #1, a = #1"));
  // Six characters over the limit and otherwise well formed, so length is the only ground for
  // refusal.
  std::string too_long = "a = '" + std::string(kMaxFilterLength, 'x') + "'";
  EXPECT_THAT(parsed(too_long), HasSubstr("longer than"));
}

}  // namespace
}  // namespace qz::query
