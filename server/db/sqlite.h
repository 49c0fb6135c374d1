// Thin RAII layer over the SQLite C API.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/query/filter.h"

namespace qz::db {

using Value = query::SqlValue;

struct SqliteError : std::runtime_error {
  int code;
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  bool is_unique_violation() const {
    return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
  }
};

class Connection;

// A prepared statement; one made by Connection::prepare goes back to its connection's cache
// when it ends, so it must not outlive the connection.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept
      : db_(other.db_),
        stmt_(other.stmt_),
        home_(other.home_),
        sql_(std::move(other.sql_)),
        tables_(std::move(other.tables_)) {
    other.stmt_ = nullptr;
  }

  Statement& bind(int index, const Value& value);
  Statement& bind_all(const std::vector<Value>& values, int first = 1);
  // True while a row is available.
  bool step();
  void reset();

  int columns() const { return sqlite3_column_count(stmt_); }
  std::string column_name(int i) const { return sqlite3_column_name(stmt_, i); }
  int column_type(int i) const { return sqlite3_column_type(stmt_, i); }
  std::string text(int i) const;
  // The column's text, valid until the next step, reset or read of the same column.
  std::string_view text_view(int i) const;
  int64_t integer(int i) const { return sqlite3_column_int64(stmt_, i); }
  double real(int i) const { return sqlite3_column_double(stmt_, i); }

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt, Connection* home, std::string sql,
            std::vector<std::string> tables)
      : db_(db), stmt_(stmt), home_(home), sql_(std::move(sql)), tables_(std::move(tables)) {}

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  // Set when made by Connection::prepare: the cache it returns to, under its text.
  Connection* home_ = nullptr;
  std::string sql_;
  // The tables it may write, as the authorizer named them when it was compiled.
  std::vector<std::string> tables_;
};

class Connection {
 public:
  // Opens (creating when missing) with WAL, full synchronous commits and a busy timeout.
  explicit Connection(const std::filesystem::path& file, bool read_only = false);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(std::string_view sql);
  // Compiling a statement costs more than running a short one, so statements are kept by their
  // text and handed out again, reset, when the same text comes back.
  Statement prepare(std::string_view sql);
  // Runs a statement to its end; answers the number of changed rows.
  int run(std::string_view sql, const std::vector<Value>& params = {});
  sqlite3* handle() const { return db_; }

  // From now on every table a statement run here may write (insert, update, delete, drop,
  // alter) is added to `tables`, a statement handed out again from the cache included.
  void note_written_tables(std::set<std::string>* tables);

  static constexpr std::size_t kCachedStatements = 128;

 private:
  friend class Statement;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    // The tables SQLite's authorizer named while compiling it, told again on each reuse.
    std::vector<std::string> tables;
    uint64_t used = 0;
  };
  void give_back(Statement& statement) noexcept;
  static int authorize(void* self, int action, const char* a, const char* b, const char*,
                       const char*);

  sqlite3* db_ = nullptr;
  // Statements not in use, by their text.
  std::unordered_map<std::string, Cached> idle_;
  std::vector<std::string>* compiling_ = nullptr;
  std::set<std::string>* written_ = nullptr;
  uint64_t clock_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { c_.exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) {
      try {
        c_.exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
  void commit() {
    c_.exec("COMMIT");
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

std::string quote_identifier(std::string_view name);

}  // namespace qz::db
