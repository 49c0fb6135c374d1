// An in-memory SQLite database with the fixture tables, for tests that run translated SQL.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "server/query/filter.h"
#include "server/query/testing/fixture_schema.h"

namespace qz::query::testing {

// Owns one SQLite connection whose database vanishes with it, so each instance starts with empty
// fixture tables. Rows go in through exec; ids then runs a translated filter through prepare and
// returns what it matched.
class FixtureDb {
 public:
  FixtureDb() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
    exec(kFixtureTables);
  }
  ~FixtureDb() { sqlite3_close(db_); }
  // A copy would hold the same connection and close it a second time.
  FixtureDb(const FixtureDb&) = delete;
  FixtureDb& operator=(const FixtureDb&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // SQLite allocated the message, so it is copied and then freed before the throw leaves the
      // function.
      std::string text = message ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error(text + " in: " + sql);
    }
  }

  // Prepares `sql` and binds `params`; empty error text on success.
  std::string prepare(const std::string& sql, const std::vector<SqlValue>& params,
                      sqlite3_stmt** out) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, out, nullptr) != SQLITE_OK)
      return std::string(sqlite3_errmsg(db_)) + " in: " + sql;
    // SQLite treats an unbound placeholder as NULL without complaint, so a lost parameter would
    // only show as odd results. On this error *out holds a live statement, which the caller has to
    // finalize.
    if (sqlite3_bind_parameter_count(*out) != static_cast<int>(params.size()))
      return "placeholder count differs from the " + std::to_string(params.size()) +
             " params in: " + sql;
    for (std::size_t i = 0; i < params.size(); ++i) {
      // Bind positions start at 1, vector positions at 0.
      int index = static_cast<int>(i) + 1;
      const auto& p = params[i];
      if (std::holds_alternative<std::nullptr_t>(p)) sqlite3_bind_null(*out, index);
      if (std::holds_alternative<int64_t>(p)) sqlite3_bind_int64(*out, index, std::get<int64_t>(p));
      if (std::holds_alternative<double>(p)) sqlite3_bind_double(*out, index, std::get<double>(p));
      if (std::holds_alternative<std::string>(p)) {
        const auto& text = std::get<std::string>(p);
        // The length is passed, so text with a zero byte is bound in full, and SQLITE_TRANSIENT
        // makes SQLite take its own copy.
        sqlite3_bind_text(*out, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
      }
    }
    return "";
  }

  // The ids of `table` rows matching `where`, in id order; throws on SQL errors.
  std::vector<std::string> ids(const std::string& table, const SqlFragment& where,
                               const SqlFragment& order = {}) {
    // Fragments must be translated with the alias r. The final r.id breaks ties, so the order of
    // the result is fixed.
    std::string sql = "SELECT r.id FROM \"" + table + "\" AS r WHERE " + where.sql + " ORDER BY " +
                      (order.sql.empty() ? "" : order.sql + ", ") + "r.id";
    std::vector<SqlValue> params = where.params;
    // The WHERE text comes before ORDER BY, so its parameters must come first too.
    params.insert(params.end(), order.params.begin(), order.params.end());
    sqlite3_stmt* stmt = nullptr;
    std::string error = prepare(sql, params, &stmt);
    if (!error.empty()) {
      // Finalizing a null pointer does nothing, so this covers both a failed compile and a wrong
      // parameter count.
      sqlite3_finalize(stmt);
      throw std::runtime_error(error);
    }
    std::vector<std::string> found;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // Finalized before the check so that a failed step does not leak the statement when it throws.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    return found;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace qz::query::testing
