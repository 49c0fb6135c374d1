// Runs translated filters against a real SQLite database to prove what they select.
#include <gtest/gtest.h>

#include "server/query/datetime.h"
#include "server/query/filter.h"
#include "server/query/testing/fixture_db.h"
#include "server/query/testing/fixture_schema.h"

namespace qz::query {
namespace {

using Ids = std::vector<std::string>;

// Fixture that translates a filter, runs the SQL on the rows below and compares the ids that come
// back. GoogleTest builds a new fixture object for every test, so what one test puts in request_
// does not reach the next.
class FilterExec : public ::testing::Test {
 protected:
  void SetUp() override {
    // The four orders cover the edge cases between them. o1 is fully filled with two items; o2 has
    // one item and no tags; o3 has a NULL payment status, a blank customer and date, and no items;
    // o4 has a NULL note and flag, and points to a customer and an item that have no row. Changing
    // a value here shifts the expected ids of many tests.
    db_.exec(R"sql(
      INSERT INTO customer_groups (id, name) VALUES ('g1', 'VIP');
      INSERT INTO "customer list" (id, name, "group", tags) VALUES
        ('c1', 'Ann Lee', 'g1', '["vip","late"]'),
        ('c2', 'Bob_Smith', '', '[]');
      INSERT INTO products (id, name, price) VALUES
        ('p1', 'Pizza', 9.5), ('p2', 'Cola', 2), ('p3', '100% Juice', 3);
      INSERT INTO roles (id, name) VALUES ('r1', 'admin'), ('r2', 'waiter');
      INSERT INTO stations (id, name) VALUES ('s1', 'bar'), ('s2', 'grill');
      INSERT INTO orders (id, status, payment_status, total, is_term_payment, customer, items,
                          tags, meta, date, note, created) VALUES
        ('o1', 'pending', 'unpaid', 12.5, 0, 'c1', '["p1","p2"]', '["rush"]',
         '{"table":4,"items":[{"name":"x"}]}', '2026-03-05 10:00:00.000Z', '50% off',
         '2026-03-05 08:00:00.000Z'),
        ('o2', 'completed', 'paid', 2, 0, 'c2', '["p2"]', '[]', '{}',
         '2026-03-05 23:59:59.500Z', 'a_b', '2026-03-04 23:00:00.000Z'),
        ('o3', 'pending', NULL, 0, 1, '', '[]', '["rush","vip"]', NULL, '', 'axb',
         '2026-03-05 23:00:00.000Z'),
        ('o4', 'cancelled', '', 30, NULL, 'missing', '["p3","gone"]', '["vip"]', '',
         '2026-03-06 00:00:00.000Z', NULL, '2026-03-06 00:00:00.000Z');
    )sql");
    // Fixes "now" at noon, so that @todayStart and @todayEnd enclose 2026-03-05 whatever day the
    // tests run. The dereference needs a text that parses, as this constant does.
    request_.now = *parse_datetime("2026-03-05 12:00:00Z");
  }

  // Returns the matching ids, or a single "error: ..." entry when the translation is refused. One
  // table can therefore expect rows or a message, and a refusal cannot pass for an empty result.
  // The alias "r" must be the one the query uses in FROM.
  Ids run(const std::string& filter, const char* collection = "orders") {
    auto result = translate_filter(filter, collection, "r", schema_, request_);
    if (auto* err = std::get_if<QueryError>(&result)) return {"error: " + err->message};
    std::string table = schema_.table_name(collection);
    return db_.ids(table, std::get<SqlFragment>(result));
  }

  // Vectors compare by position, so the expected ids must be listed in the order the query returns
  // them.
  void expect_all(std::initializer_list<std::pair<const char*, Ids>> cases) {
    for (const auto& [filter, expected] : cases) EXPECT_EQ(run(filter), expected) << filter;
  }

  testing::FixtureSchema schema_;
  testing::FixtureDb db_;
  RequestInfo request_;
};

// In plain SQL, NULL != 'paid' is not true and o3 would drop out of the first case. The case
// comparing payment_status with note has only o4 left, where '' meets NULL; the two count as
// equal, so no row remains.
TEST_F(FilterExec, NullAndEmptyTextAreEqual) {
  expect_all({
      {R"(payment_status != "paid")", {"o1", "o3", "o4"}},
      {R"(payment_status = "")", {"o3", "o4"}},
      {R"(payment_status = null)", {"o3", "o4"}},
      {R"(payment_status != "")", {"o1", "o2"}},
      {R"("" = payment_status)", {"o3", "o4"}},
      {R"(payment_status = status)", {}},
      {R"(note = "" && payment_status != note)", {}},
      {R"(payment_status != "paid" && status != "cancelled" && is_term_payment != true)", {"o1"}},
  });
}

// o2 holds "a_b" and o3 "axb", so an unescaped "_" would show up as an extra o3. With a "%" in the
// literal the pattern is anchored: "50%" means starts with 50, and "%b" means ends with b, which
// fits both o2 and o3. A NULL note contains nothing, so o4 passes !~.
TEST_F(FilterExec, ContainsIsCaseInsensitiveAndLiteral) {
  expect_all({
      {R"(note ~ "a_b")", {"o2"}},
      {R"(note ~ "A_B")", {"o2"}},
      {R"(note ~ "OFF")", {"o1"}},
      // A value holding % is a pattern of its own.
      {R"(note ~ "50%")", {"o1"}},
      {R"(note ~ "%b")", {"o2", "o3"}},
      {R"(note !~ "a")", {"o1", "o4"}},
      {R"(note ~ "\\")", {}},
      {R"(customer.name ~ "b_s")", {"o2"}},
      {R"(customer.name ~ "bxs")", {}},
  });
}

// The NULL flag of o4 is neither true nor false: it passes "!= true" but fails "= false". Quoted
// "10" must compare as a number, since as text 2 would sort after 10.
TEST_F(FilterExec, LiteralsTakeTheFieldsType) {
  expect_all({
      {"total > 10", {"o1", "o4"}},
      {R"(total > "10")", {"o1", "o4"}},
      {"total = 12.5", {"o1"}},
      {"total >= -1e1 && total < 2.5", {"o2", "o3"}},
      {"is_term_payment = true", {"o3"}},
      {R"(is_term_payment = "true")", {"o3"}},
      {"is_term_payment != true", {"o1", "o2", "o4"}},
      {"is_term_payment = false", {"o1", "o2"}},
  });
}

// o2 lies half a second past 23:59:59, so "<= 23:59:59" misses it while "< 2026-03-06" finds it.
// That is why a whole day is best written with an exclusive upper bound. A blank date sorts below
// every instant: o3 is the one row with created > date, and it fails every lower bound.
TEST_F(FilterExec, DatesCompareAsInstants) {
  expect_all({
      {R"(date = "2026-03-05T10:00:00.000Z")", {"o1"}},
      {R"(date = "2026-03-05 10:00:00.000Z")", {"o1"}},
      {R"(date = "2026-03-05 10:00:00")", {"o1"}},
      {R"(date = "2026-03-05T11:00:00+01:00")", {"o1"}},
      {R"(date >= "2026-03-05" && date < "2026-03-06")", {"o1", "o2"}},
      {R"(date >= "2026-03-05 00:00:00" && date <= "2026-03-05 23:59:59")", {"o1"}},
      {R"(date > "2026-03-05T23:59:59Z")", {"o2", "o4"}},
      {R"(date = "")", {"o3"}},
      {R"(created >= @todayStart && created <= @todayEnd)", {"o1", "o3"}},
      {R"(created < @now)", {"o1", "o2"}},
      {R"(created > date)", {"o3"}},
      {R"(date ~ "2026-03-05")", {"o1", "o2"}},
  });
}

// A blank relation (o3) and one whose target row does not exist (o4) both read as a blank name, so
// they match = "" and also != "Ann Lee". An inner join would lose these rows. The last path makes
// six hops, customer, group and four times parent, which is exactly kMaxRelationHops.
TEST_F(FilterExec, RelationPathsNeverChangeRowCounts) {
  expect_all({
      {R"(customer.name ~ "ann")", {"o1"}},
      {R"(customer.group.name = "VIP")", {"o1"}},
      {R"(customer.name = "")", {"o3", "o4"}},
      {R"(customer.name != "Ann Lee")", {"o2", "o3", "o4"}},
      {R"(customer.tags ?= "vip")", {"o1"}},
      {R"(customer.group.name != "VIP")", {"o2", "o3", "o4"}},
      // Two items per order must still give one row per order.
      {R"(items.price > 0 || id != "")", {"o1", "o2", "o3", "o4"}},
      {R"(items.id ?!= "")", {"o1", "o2", "o4"}},
      {R"(customer.group.parent.parent.parent.parent.name = "")", {"o1", "o2", "o3", "o4"}},
  });
}

// o3 is tagged rush and vip, so it matches ?= "vip" but not = "vip", which needs every element to
// match. The empty list of o2 counts as one blank value and so satisfies = "" and != "vip". In
// items.price < 5, o4 fails although its p3 costs 3: the item "gone" has no price, and a blank is
// not below 5.
TEST_F(FilterExec, MultiValuesAnyOfAndAll) {
  expect_all({
      {R"(tags ?= "vip")", {"o3", "o4"}},
      {R"(tags = "vip")", {"o4"}},
      {R"(tags = "rush")", {"o1"}},
      {R"(tags != "vip")", {"o1", "o2"}},
      {R"(tags = "")", {"o2"}},
      {R"(tags ?!= "rush")", {"o2", "o3", "o4"}},
      {R"(tags ?~ "US")", {"o1", "o3"}},
      {R"(items.name ?= "Pizza")", {"o1"}},
      {R"(items.name ?~ "juice")", {"o4"}},
      {R"(items.price < 5)", {"o2"}},
      {R"(items.price ?> 5)", {"o1"}},
      {R"(items ?= "p2")", {"o1", "o2"}},
      {R"(items:length > 1)", {"error: Invalid filter: modifier \":length\" is not supported."}},
  });
}

// JSON values keep their own type, so the number 4 does not equal the text "4". A numeric path
// segment picks an array element, counted from 0. A missing key, a NULL column and an empty text
// all read as null, and the empty text of o4 must not make the query fail as malformed JSON.
TEST_F(FilterExec, JsonPaths) {
  expect_all({
      {"meta.table = 4", {"o1"}},
      {R"(meta.table = "4")", {}},
      {R"(meta.items.0.name = "x")", {"o1"}},
      {"meta.table = null", {"o2", "o3", "o4"}},
      {"meta.missing.deep > 1", {}},
  });
}

TEST_F(FilterExec, RequestValues) {
  // role and stations hold ids, so the paths below must look up the rows in roles and stations: r1
  // gives "admin" and s1 gives "bar".
  request_.auth = {{"id", "u1"},
                   {"collectionName", "users"},
                   {"role", "r1"},
                   {"stations", {"s1"}},
                   {"name", "Ann"},
                   {"rights", {"orders.view", "order_view"}}};
  // total is sent as text on purpose: compared with the number field it must become 30 and find
  // o4.
  request_.body = {{"tags", {"vip"}}, {"customer", "c1"}, {"total", "30"}};
  request_.query = {{"status", "pending"}};
  request_.headers = {{"X-Terminal-Id", "T1"}};
  request_.method = "PATCH";
  expect_all({
      {R"(@request.auth.role.name = "admin" && status = "pending")", {"o1", "o3"}},
      {R"(@request.auth.stations.name ?= "bar" && total = 30)", {"o4"}},
      {R"(@request.auth.stations.name ?= "grill")", {}},
      {R"(@request.auth.name = "Ann" && id = "o2")", {"o2"}},
      {R"(@request.auth.rights ?= "orders.view" && id = "o2")", {"o2"}},
      {R"(@request.auth.rights ?= "orders.edit")", {}},
      {R"(@request.body.tags ?= tags)", {"o3", "o4"}},
      {R"(@request.body.customer.name = customer.name)", {"o1"}},
      {R"(@request.body.total = total)", {"o4"}},
      {R"(@request.body.missing = "" && @request.query.status = status)", {"o1", "o3"}},
      {R"(@request.headers.x_terminal_id = "T1" && @request.method = "PATCH" && id = "o1")",
       {"o1"}},
      {R"(@request.auth.password != "")",
       {"error: Invalid filter: unknown field \"@request.auth.password\"."}},
      {R"(@request.auth.tokenKey != "")",
       {"error: Invalid filter: unknown field \"@request.auth.tokenKey\"."}},
      {R"(@request.auth.nope = 1)",
       {"error: Invalid filter: unknown field \"@request.auth.nope\"."}},
  });
  // A null auth stands for an anonymous caller. Paths under @request.auth then read as blank
  // instead of raising an error, so = "" holds and a role or rights check fails.
  request_.auth = nullptr;
  expect_all({
      {R"(@request.auth.id != "")", {}},
      {R"(@request.auth.id = "" && total > 10)", {"o1", "o4"}},
      {R"(@request.auth.role.name = "admin")", {}},
      {R"(@request.auth.rights ?= "orders.view")", {}},
  });
}

// SQLite refuses expression trees deeper than 1000; a filter of thousands of alternatives must
// still run.
TEST_F(FilterExec, LongChainsRun) {
  // Starts with 9 characters and adds 15 per round, which ends at 16374 characters and 1092
  // comparisons: more than 1000, yet within kMaxFilterLength. The margin of 20 must stay above the
  // 15 added, or the last round could pass the limit.
  std::string filter = R"(id = "o2")";
  while (filter.size() + 20 < kMaxFilterLength) filter += R"( || id = "none")";
  EXPECT_EQ(run(filter), Ids{"o2"});
  // The same with relation paths, where each comparison has to reach another table: 711 of them in
  // 16355 characters. Only o1 has the customer Ann Lee.
  std::string relations = R"(customer.name = "Ann Lee")";
  while (relations.size() + 40 < kMaxFilterLength) relations += R"( && customer.name != "")";
  EXPECT_EQ(run(relations), Ids{"o1"});
}

// Positions in the messages count from 1. Text is split into tokens before any parsing, so a
// character that fits no token, such as ";", is reported first. Words like UNION are plain
// identifiers to the lexer and fail in the parser, where no operand may follow a complete
// comparison.
TEST_F(FilterExec, InjectionAttemptsAreRefusedOrHarmless) {
  expect_all({
      // As a value (what the SDK's filter() produces) it is compared literally.
      {R"(note = "\" || 1=1 --")", {}},
      {R"(note = "') OR 1=1 --")", {}},
      {R"(note ~ "' OR '1'='1")", {}},
      // Written into the filter itself, it does not parse.
      {R"(note = "" || 1=1 --")",
       {"error: Invalid filter: unexpected character \"-\" at character 18."}},
      {R"(note = '') OR 1=1)", {"error: Invalid filter: unexpected \")\" at character 10."}},
      {R"(note = 1; DROP TABLE orders)",
       {"error: Invalid filter: unexpected character \";\" at character 9."}},
      {R"(id = "x" UNION SELECT id FROM users)",
       {"error: Invalid filter: unexpected \"UNION\" at character 10."}},
      {R"(orders"."id = 1)",
       {"error: Invalid filter: expected an operator but found text at character 7."}},
      {R"(password = "x")", {"error: Invalid filter: unknown field \"password\"."}},
      {R"(sqlite_master.name != "")",
       {"error: Invalid filter: unknown field \"sqlite_master\" in \"sqlite_master.name\"."}},
  });
  // The tables are intact.
  EXPECT_EQ(run(R"(id != "")"), (Ids{"o1", "o2", "o3", "o4"}));
  // The name is refused on users as well, with the same message as for orders, so the answer does
  // not tell the two cases apart.
  EXPECT_EQ(run(R"(password = "x")", "users"),
            Ids{"error: Invalid filter: unknown field \"password\"."});
}

// What the SDK's pb.filter("note = {:x}", {x}) produced for each value
// (web/node_modules/pocketbase, which quotes strings with JSON.stringify and turns Dates into
// "YYYY-MM-DD HH:MM:SS.sssZ").
TEST_F(FilterExec, SdkFilterOutputMatchesTheValueItWasGiven) {
  struct Case {
    std::string value;
    std::string filter;
  };
  // Each pair holds the raw value and the filter text written for it. The "\x01" literal is split
  // from "ctl" because a C++ hex escape would otherwise take the "c" as a further digit.
  const Case cases[] = {
      {"plain", R"(note = "plain")"},
      {"say \"hi\"", R"(note = "say \"hi\"")"},
      {"back\\slash", R"(note = "back\\slash")"},
      {"\\\" || 1=1 --", R"(note = "\\\" || 1=1 --")"},
      {"') OR 1=1 --", R"(note = "') OR 1=1 --")"},
      {"line\nbreak\ttab", R"(note = "line\nbreak\ttab")"},
      {"\xC3\xBCn\xC3\xAF \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8D\x95",
       "note = \"\xC3\xBCn\xC3\xAF \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8D\x95\""},
      {"50% off_now", R"(note = "50% off_now")"},
      {"{:x}", R"(note = "{:x}")"},
      {"\x01"
       "ctl",
       R"(note = "\u0001ctl")"},
      {R"(["a","b"])", R"(note = "[\"a\",\"b\"]")"},
      {R"({"k":"v\""})", R"(note = "{\"k\":\"v\\\"\"}")"},
  };
  sqlite3_stmt* stmt = nullptr;
  for (const auto& c : cases) {
    // The value is bound as a parameter, so the row holds its exact bytes without passing through
    // filter quoting. Only o2 changes and no other note equals a case, so the filter must find o2
    // alone.
    db_.prepare("UPDATE orders SET note = ? WHERE id = 'o2'", {c.value}, &stmt);
    sqlite3_step(stmt);
    // Finalized in each round, because the next prepare overwrites stmt.
    sqlite3_finalize(stmt);
    EXPECT_EQ(run(c.filter), Ids{"o2"}) << c.filter;
  }
  expect_all({
      {"total = 2", {"o2"}},
      {"total = -3.5", {}},
      {"is_term_payment = true", {"o3"}},
      {"payment_status = null", {"o3", "o4"}},
      {R"(date = "2026-03-05 10:00:00.000Z")", {"o1"}},
  });
}

TEST_F(FilterExec, SortOrdersRows) {
  // Sorts all orders, with "1=1" as the filter, and reports errors in the same way as run.
  auto sorted = [&](const char* sort) -> Ids {
    auto order = translate_sort(sort, "orders", "r", schema_);
    if (auto* err = std::get_if<QueryError>(&order)) return {"error: " + err->message};
    return db_.ids("orders", {"1=1", {}}, std::get<SqlFragment>(order));
  };
  // Blank values come first in ascending order, as o3 and o4 do for customer.name. A second key
  // settles ties: o3 and o1 are both pending, and -created puts the later o3 first. For @random
  // only the row count can be checked.
  EXPECT_EQ(sorted("-total"), (Ids{"o4", "o1", "o2", "o3"}));
  EXPECT_EQ(sorted("status,-created"), (Ids{"o4", "o2", "o3", "o1"}));
  EXPECT_EQ(sorted("customer.name,id"), (Ids{"o3", "o4", "o1", "o2"}));
  EXPECT_EQ(sorted("meta.table,id"), (Ids{"o2", "o3", "o4", "o1"}));
  EXPECT_EQ(sorted("@random").size(), 4u);
}

}  // namespace
}  // namespace qz::query
