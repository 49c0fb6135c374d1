/*
 * Compares the SQL text and bound values produced by translate_filter and translate_sort with
 * exact expected strings; no SQL is executed. The FilterSql fixture supplies the schema, a
 * signed-in request and a fixed clock, and its filter() and sort() helpers run a text against
 * "orders" under the alias "r". The two show() overloads then flatten the result, or its error, to
 * one line. Generated aliases such as __qz1 are part of the expected text, so a change in their
 * numbering breaks these tables.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/query/datetime.h"
#include "server/query/filter.h"
#include "server/query/testing/fixture_schema.h"

namespace qz::query {
namespace {

using ::testing::HasSubstr;

// Quotes mark text, so the output reveals the bound type: number = 42 shows '42' because that
// column is textual, while total > "10" shows a bare 10.
std::string show(const SqlValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) return "null";
  if (std::holds_alternative<int64_t>(value)) return std::to_string(std::get<int64_t>(value));
  if (std::holds_alternative<double>(value)) return nlohmann::json(std::get<double>(value)).dump();
  return "'" + std::get<std::string>(value) + "'";
}

// "SQL | param, param" or "error: message".
std::string show(const Result<SqlFragment>& result) {
  if (auto* err = std::get_if<QueryError>(&result)) return "error: " + err->message;
  const auto& fragment = std::get<SqlFragment>(result);
  // The bar is written even without parameters, so such expectations end in " |".
  std::string out = fragment.sql + " |";
  for (std::size_t i = 0; i < fragment.params.size(); ++i)
    out += (i ? ", " : " ") + show(fragment.params[i]);
  return out;
}

// GoogleTest builds a new fixture for each test, so no test sees changes another made to the
// request.
class FilterSql : public ::testing::Test {
 protected:
  FilterSql() {
    // role holds the id of a record, so @request.auth.role.name has a relation to follow: r1 is
    // bound in the join on "roles".
    request_.auth = {{"id", "u1"}, {"collectionName", "users"}, {"role", "r1"}};
    // The inner braces make a JSON array, so @request.body.tags is multi-valued and is bound
    // whole, as ["a","b"].
    request_.body = {{"tags", {"a", "b"}}};
    // Pins the clock behind the time macros: @now gives this very instant, @todayStart
    // 00:00:00.000Z and @todayEnd 23:59:59.999Z of the same day. Without it the expected strings
    // would change with every run.
    request_.now = *parse_datetime("2026-03-05 10:20:30.456Z");
  }
  std::string filter(std::string_view text) {
    return show(translate_filter(text, "orders", "r", schema_, request_));
  }
  std::string sort(std::string_view text) {
    return show(translate_sort(text, "orders", "r", schema_));
  }

  testing::FixtureSchema schema_;
  RequestInfo request_;
};

TEST_F(FilterSql, TranslatesToBoundSql) {
  struct Case {
    const char* filter;
    const char* sql;
  };
  // Three groups are worth knowing before editing. Blank comparisons expand to a test for both ''
  // and NULL and bind nothing. Four ids joined by || come out as a balanced tree, not a
  // left-leaning one. For tags, ?= becomes EXISTS and = becomes NOT EXISTS over the failing
  // values. Inside the raw strings a backslash is a single character, so ESCAPE '\' is the SQL as
  // SQLite receives it.
  const Case cases[] = {
      {"", "1=1 |"},
      {"  // only a comment", "1=1 |"},
      {R"(status = "paid")", R"("r"."status" = ? | 'paid')"},
      {R"(payment_status != "paid")", R"("r"."payment_status" IS NOT ? | 'paid')"},
      {R"(note = "")", R"(("r"."note" = '' OR "r"."note" IS NULL) |)"},
      {"note != null", R"(("r"."note" != '' AND "r"."note" IS NOT NULL) |)"},
      {"note = number", R"(COALESCE("r"."note", '') = COALESCE("r"."number", '') |)"},
      {R"(total > "10" && is_term_payment != true)",
       R"(("r"."total" > ? AND "r"."is_term_payment" IS NOT ?) | 10, 1)"},
      {"total <= 2.5 || number = 42", R"(("r"."total" <= ? OR "r"."number" = ?) | 2.5, '42')"},
      {"a = 1 || b = 2 || c = 3", "error: Invalid filter: unknown field \"a\"."},
      {"id = 'a' || id = 'b' || id = 'c' || id = 'd'",
       R"((("r"."id" = ? OR "r"."id" = ?) OR ("r"."id" = ? OR "r"."id" = ?)) | 'a', 'b', 'c', 'd')"},
      {R"(date >= "2026-03-05T10:00:00+01:00")", R"("r"."date" >= ? | '2026-03-05 09:00:00.000Z')"},
      {"created >= @todayStart && updated < @now",
       R"(("r"."created" >= ? AND "r"."updated" < ?) | '2026-03-05 00:00:00.000Z', '2026-03-05 10:20:30.456Z')"},
      {"created <= @todayEnd", R"("r"."created" <= ? | '2026-03-05 23:59:59.999Z')"},
      {R"(note ~ "a_b")", R"(COALESCE("r"."note", '') LIKE ? ESCAPE '\' | '%a\_b%')"},
      {R"(note !~ "50%")", R"(COALESCE("r"."note", '') NOT LIKE ? ESCAPE '\' | '50%')"},
      {"note ~ number",
       R"(COALESCE("r"."note", '') LIKE ('%' || replace(replace(replace(COALESCE("r"."number", ''), '\', '\\'), '%', '\%'), '_', '\_') || '%') ESCAPE '\' |)"},
      {R"(customer.name = "Ann")",
       R"((SELECT "__qz1"."name" FROM (SELECT 1) AS __qz2 LEFT JOIN "customer list" AS __qz1 ON __qz1."id" = "r"."customer") = ? | 'Ann')"},
      {R"(tags ?= "x")",
       R"(EXISTS (SELECT 1 FROM (SELECT 1) AS __qz2 LEFT JOIN json_each(CASE WHEN json_valid("r"."tags") THEN "r"."tags" ELSE json_array("r"."tags") END) AS __qz1 WHERE "__qz1".value = ?) | 'x')"},
      {R"(tags = "x")",
       R"(NOT EXISTS (SELECT 1 FROM (SELECT 1) AS __qz2 LEFT JOIN json_each(CASE WHEN json_valid("r"."tags") THEN "r"."tags" ELSE json_array("r"."tags") END) AS __qz1 WHERE ("__qz1".value = ?) IS NOT 1) | 'x')"},
      {R"(meta.items.0.name = "x")",
       R"(json_extract(CASE WHEN json_valid("r"."meta") THEN "r"."meta" END, ?) = ? | '$.items[0].name', 'x')"},
      {"@request.auth.id = customer", R"(? = "r"."customer" | 'u1')"},
      {R"(@request.auth.role.name = "admin")",
       R"((SELECT "__qz1"."name" FROM (SELECT 1) AS __qz2 LEFT JOIN "roles" AS __qz1 ON __qz1."id" = ?) = ? | 'r1', 'admin')"},
      {"@request.body.tags ?= tags",
       R"(EXISTS (SELECT 1 FROM (SELECT 1) AS __qz1 LEFT JOIN json_each(?) AS __qz2, (SELECT 1) AS __qz4 LEFT JOIN json_each(CASE WHEN json_valid("r"."tags") THEN "r"."tags" ELSE json_array("r"."tags") END) AS __qz3 WHERE COALESCE(__qz2.value, '') = COALESCE("__qz3".value, '')) | '["a","b"]')"},
  };
  for (const auto& c : cases) EXPECT_EQ(filter(c.filter), c.sql) << c.filter;
}

TEST_F(FilterSql, RefusesUnknownNames) {
  struct Case {
    const char* filter;
    const char* message;
  };
  // These inputs are well formed and fail only when names or values are resolved. Keywords are
  // case-sensitive, so True is looked up as a field. 1e999 is a proper number but too large for a
  // double. The long path follows customer, group and five times parent, which makes seven
  // relations against a limit of six.
  const Case cases[] = {
      {"nope = 1", "unknown field \"nope\""},
      {"customer.nope = 1", "unknown field \"nope\" in \"customer.nope\""},
      {"status.name = 1", "\"status\" in \"status.name\" is not a relation"},
      {"@yesterday > created", "unknown name \"@yesterday\""},
      {"@now.x > created", "\"@now.x\" is not a valid name"},
      {"@request.cookies.x = 1", "unknown name \"@request.cookies.x\""},
      {"@request.auth.role.nope = 1", "unknown field \"nope\" in \"@request.auth.role.nope\""},
      {"@collection.orders.id = id", "unknown name \"@collection\""},
      {"tags:each = 1", "modifier \":each\" is not supported"},
      {"total = 1e999", "number 1e999 is out of range"},
      {"True = 1", "unknown field \"True\""},
      {"customer.group.parent.parent.parent.parent.parent.name = 1",
       "\"customer.group.parent.parent.parent.parent.parent.name\" follows more than 6 relations"},
      {"@request.auth.role.name.y = 1",
       "\"name\" in \"@request.auth.role.name.y\" is not a relation"},
  };
  for (const auto& c : cases) {
    // The message must directly follow the prefix, which ties each row to the start of the error
    // and not just to a word within it.
    EXPECT_THAT(filter(c.filter), HasSubstr(std::string("error: Invalid filter: ") + c.message))
        << c.filter;
  }
  // Called directly because filter() always uses "orders". The filter itself parses, so the
  // collection is what gets refused.
  EXPECT_EQ(show(translate_filter("id = 1", "nope", "r", schema_, request_)),
            "error: Invalid filter: unknown collection \"nope\".");
}

TEST_F(FilterSql, TranslatesSorts) {
  struct Case {
    const char* sort;
    const char* sql;
  };
  // A leading - means DESC, while + or no sign means ASC, and blank items between commas are
  // skipped. An empty sort gives empty SQL, which the caller must leave out of ORDER BY. Only one
  // sign is taken off, so "--created" is refused with the name "-created". Fields with several
  // values, the password and request paths cannot be sorted by.
  const Case cases[] = {
      {"", " |"},
      {"-created,number", R"("r"."created" DESC, "r"."number" ASC |)"},
      {" +total , ,-id ", R"("r"."total" ASC, "r"."id" DESC |)"},
      {"@random", "RANDOM() |"},
      {"meta.a",
       R"(json_extract(CASE WHEN json_valid("r"."meta") THEN "r"."meta" END, ?) ASC | '$.a')"},
      {"nope", "error: Invalid sort field \"nope\"."},
      {"tags", "error: Invalid sort field \"tags\"."},
      {"items.name", "error: Invalid sort field \"items.name\"."},
      {"password", "error: Invalid sort field \"password\"."},
      {"created DESC", "error: Invalid sort field \"created DESC\"."},
      {"id;DROP TABLE orders", "error: Invalid sort field \"id;DROP TABLE orders\"."},
      {"@request.auth.id", "error: Invalid sort field \"@request.auth.id\"."},
      {"--created", "error: Invalid sort field \"-created\"."},
  };
  for (const auto& c : cases) EXPECT_EQ(sort(c.sort), c.sql) << c.sort;
}

}  // namespace
}  // namespace qz::query
