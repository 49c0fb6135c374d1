/*
 * Wraps SQLite connections and prepared statements so that errors become exceptions and compiled
 * statements are reused. A statement taken from prepare() leaves the idle cache while in use, and
 * its destructor hands it back through give_back(), reset and unbound. While a set of written
 * tables is being kept, SQLite's authorizer callback fills it during compilation, and each cached
 * statement carries its own table list to repeat on reuse. The cache and these lists have no lock,
 * so a connection must be used by one thread at a time.
 */
#include "server/db/sqlite.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qz::db {

namespace {
[[noreturn]] void fail(sqlite3* db, int code) {
  // The extended code tells a unique violation from other constraint failures, which
  // is_unique_violation() depends on; the plain code would be the same for both.
  throw SqliteError(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : code,
                    db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}
}  // namespace

// home_ stays null on this path, so the destructor finalizes the statement instead of offering it
// to a cache.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
}

Statement::~Statement() {
  // Null after a move or a return to the cache; the handle then belongs to someone else.
  if (!stmt_) return;
  if (home_)
    home_->give_back(*this);
  else
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the value may be gone before the statement
    // is stepped.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind_all(const std::vector<Value>& values, int first) {
  // SQLite numbers parameters from 1: with `first` 3, values[0] is bound to parameter 3 and
  // values[1] to 4.
  for (std::size_t i = 0; i < values.size(); ++i) bind(first + static_cast<int>(i), values[i]);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bindings, so they are cleared separately; parameters not bound again
  // then read as NULL.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int i) const {
  const auto* p = sqlite3_column_text(stmt_, i);
  if (!p) return {};
  // The byte count is asked for after the text, since fetching the text may convert the column and
  // change its size. Using the count also keeps any zero bytes inside the text.
  return std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, i));
}

std::string_view Statement::text_view(int i) const {
  const auto* p = sqlite3_column_text(stmt_, i);
  if (!p) return {};
  return std::string_view(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, i));
}

Connection::Connection(const std::filesystem::path& file, bool read_only) {
  int flags = read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  flags |= SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // SQLite can hand back a handle even when opening fails. The destructor does not run for a
    // constructor that throws, so the handle is closed here, after its message was copied.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc, "cannot open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 10000);
  if (!read_only) {
    // Switching a fresh database to WAL takes an exclusive lock, and SQLite answers BUSY at once
    // (no busy handler) when another process opens the same new file at that moment.
    for (int attempt = 0;; ++attempt) {
      try {
        exec("PRAGMA journal_mode=WAL");
        break;
      } catch (const SqliteError&) {
        // 500 waits of 20 ms give about ten seconds, as long as the busy timeout, before the error
        // is let out.
        if (attempt >= 500) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  // FULL: an acknowledged sale survives a power cut, not only a killed process; group commit
  // pays for the extra sync.
  exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; PRAGMA temp_store=MEMORY;");
}

Connection::~Connection() {
  for (auto& [sql, cached] : idle_) sqlite3_finalize(cached.stmt);
  if (db_) sqlite3_close_v2(db_);
}

Statement Connection::prepare(std::string_view sql) {
  std::string text(sql);
  if (auto it = idle_.find(text); it != idle_.end()) {
    Cached cached = std::move(it->second);
    // Taken out of the cache while in use, so a second prepare() of the same text compiles its own
    // statement instead of disturbing this one's rows.
    idle_.erase(it);
    // Reuse compiles nothing, so the authorizer stays silent and the remembered tables are
    // reported here.
    if (written_) written_->insert(cached.tables.begin(), cached.tables.end());
    return Statement(db_, cached.stmt, this, std::move(text), std::move(cached.tables));
  }
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  compiling_ = &tables;
  int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &stmt, nullptr);
  // `tables` is a local, so the pointer is dropped before anything can throw; SQLite may call
  // authorize() again later, when step() recompiles a statement.
  compiling_ = nullptr;
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    fail(db_, rc);
  }
  return Statement(db_, stmt, this, std::move(text), std::move(tables));
}

void Connection::give_back(Statement& statement) noexcept {
  sqlite3_stmt* stmt = statement.stmt_;
  // The handle is taken from the statement first, so from here on it is either cached or
  // finalized, once.
  statement.stmt_ = nullptr;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  try {
    // A twin already waiting (the same text was in use twice at once) keeps the place.
    if (idle_.contains(statement.sql_)) {
      sqlite3_finalize(stmt);
      return;
    }
    // When full, the entry returned longest ago makes room: 128 kept, one finalized, the new one
    // added, 128 again. `used` is the clock value at the last return, and the scan is linear over
    // this small map.
    if (idle_.size() >= kCachedStatements) {
      auto oldest = idle_.begin();
      for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      sqlite3_finalize(oldest->second.stmt);
      idle_.erase(oldest);
    }
    idle_.emplace(std::move(statement.sql_), Cached{stmt, std::move(statement.tables_), ++clock_});
  } catch (...) {
    sqlite3_finalize(stmt);
  }
}

// Called by SQLite as each statement is compiled (again, too, after a schema change), so that
// every write is seen whatever code runs it: records layer, hooks, plain SQL, DDL, whole-table
// deletes.
int Connection::authorize(void* self, int action, const char* a, const char* b, const char*,
                          const char*) {
  auto& c = *static_cast<Connection*>(self);
  const char* table = nullptr;
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
      table = a;
      break;
    case SQLITE_ALTER_TABLE:
      // For ALTER TABLE SQLite passes the database name first and the table second, unlike the
      // actions above.
      table = b;
      break;
    default:
      break;
  }
  if (!table) return SQLITE_OK;
  if (c.written_) c.written_->emplace(table);
  if (c.compiling_ &&
      std::find(c.compiling_->begin(), c.compiling_->end(), table) == c.compiling_->end())
    c.compiling_->emplace_back(table);
  // The callback only takes notes; each path answers SQLITE_OK, so no statement is refused.
  return SQLITE_OK;
}

void Connection::note_written_tables(std::set<std::string>* tables) {
  // Statements compiled before knew no tables to tell again: they are compiled anew.
  for (auto& [sql, cached] : idle_) sqlite3_finalize(cached.stmt);
  idle_.clear();
  // Only the pointer is kept, so the set must live as long as statements are prepared or run here;
  // passing null ends the noting and removes the authorizer.
  written_ = tables;
  sqlite3_set_authorizer(db_, tables ? authorize : nullptr, this);
}

void Connection::exec(std::string_view sql) {
  char* err = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : sqlite3_errstr(rc);
    // The message was allocated by SQLite and must be released by it, after the copy above.
    sqlite3_free(err);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
}

int Connection::run(std::string_view sql, const std::vector<Value>& params) {
  Statement st = prepare(sql);
  st.bind_all(params);
  while (st.step()) {
  }
  return sqlite3_changes(db_);
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace qz::db
