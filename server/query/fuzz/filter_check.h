// The property the fuzzer and the corpus replay check: any text is either refused with a
// printable message, or becomes SQL that SQLite accepts with exactly the bound values given.
#pragma once

#include <string>
#include <string_view>

#include "server/query/datetime.h"
#include "server/query/filter.h"
#include "server/query/testing/fixture_db.h"
#include "server/query/testing/fixture_schema.h"

namespace qz::query::testing {

// Tries one text as a filter and as a sort, and runs whatever SQL results against a small
// database. Schema, database and request are set up once and reused, since check() only runs
// SELECT statements on them.
class FilterCheck {
 public:
  FilterCheck() {
    request_.auth = {{"id", "u1"},
                     {"collectionName", "users"},
                     {"role", "r1"},
                     {"stations", {"s1", "s2"}},
                     {"name", "Ann"}};
    request_.body = {{"tags", {"a"}}, {"customer", "c1"}, {"meta", {{"k", {1, 2}}}}};
    request_.query = {{"q", "x"}};
    request_.headers = {{"X-Terminal-Id", "T1"}};
    request_.now = *parse_datetime("2026-03-05 10:00:00Z");
    // One row is needed so that SQLite really evaluates the conditions; on an empty table run-time
    // errors would stay hidden.
    db_.exec(
        "INSERT INTO orders (id, tags, items, meta) VALUES ('o1', '[\"a\"]', '[\"p1\"]', '{}')");
  }

  // Empty when the property holds; otherwise what broke it.
  std::string check(std::string_view text) {
    auto filter = translate_filter(text, "orders", "r", schema_, request_);
    if (auto* err = std::get_if<QueryError>(&filter)) {
      // A refusal is a valid outcome, so only its message is examined and the sort is still tried.
      if (std::string broken = check_message(err->message); !broken.empty()) return broken;
    } else if (std::string broken = run(std::get<SqlFragment>(filter), {}); !broken.empty()) {
      return broken;
    }
    auto sort = translate_sort(text, "orders", "r", schema_);
    if (auto* err = std::get_if<QueryError>(&sort)) return check_message(err->message);
    // The constant filter keeps the row in the result whatever the text says.
    return run({"1=1", {}}, std::get<SqlFragment>(sort));
  }

 private:
  static std::string check_message(const std::string& message) {
    if (message.empty()) return "empty error message";
    // dump() throws on invalid UTF-8, which makes it a check of the encoding.
    try {
      (void)nlohmann::json(message).dump();
    } catch (const nlohmann::json::exception&) {
      return "error message is not valid UTF-8: " + message;
    }
    return "";
  }

  std::string run(const SqlFragment& where, const SqlFragment& order) {
    std::string sql = "SELECT r.id FROM orders AS r WHERE " + where.sql;
    if (!order.sql.empty()) sql += " ORDER BY " + order.sql;
    // WHERE stands before ORDER BY in the SQL, so its values must be bound first.
    std::vector<SqlValue> params = where.params;
    params.insert(params.end(), order.params.begin(), order.params.end());
    sqlite3_stmt* stmt = nullptr;
    std::string error = db_.prepare(sql, params, &stmt);
    if (error.empty()) {
      // Some errors appear only while stepping, after a successful prepare.
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE)
        error =
            std::string("step failed: ") + sqlite3_errmsg(sqlite3_db_handle(stmt)) + " in: " + sql;
    }
    // Reached on failure too; finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    return error;
  }

  FixtureSchema schema_;
  FixtureDb db_;
  RequestInfo request_;
};

}  // namespace qz::query::testing
