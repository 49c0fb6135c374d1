/*
 * Gives the pages three commands on one SQLite file, the settings database in the data root.
 * Loading resolves the URL to a canonical path, opens and confines the connection and keeps it in
 * a map; execute and select resolve the URL again and look the connection up, so they fail until a
 * load has succeeded. Both bind JSON values by number and report SQLite failures as SqlError,
 * whose text reaches the page as the reply's error. The handlers share the map under a mutex,
 * while statements rely on the connection's own lock.
 */
#include "src/bridge/plugin_sql.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScheme = "sqlite:";
constexpr std::string_view kSettingsDatabase = "quenzo_settings.db";

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SQLite keeps only the message of the latest failure on a connection, so this must run before
// another call is made on it.
std::string database_error(sqlite3* db) {
  return fmt::format("Settings database error: {}", sqlite3_errmsg(db));
}

// The pages write the path of a database URL with exactly these three escapes.
std::string decode_database_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Near the end substr yields fewer than three characters, so a cut-off "%2" matches nothing
    // and stays as text. Output is not decoded again: "%2523" becomes "%23", not "#".
    const auto escape = text.substr(i, 3);
    if (escape == "%25") {
      out += '%';
    } else if (escape == "%3F") {
      out += '?';
    } else if (escape == "%23") {
      out += '#';
    } else {
      out += text[i];
      continue;
    }
    // Skips two characters of the escape; the loop's own increment skips the third.
    i += 2;
  }
  return out;
}

// Owns one prepared statement and finalizes it on every way out, exceptions included. Copying is
// deleted because two owners would finalize the same handle. The handle is null when the text held
// only white space or a comment, and finalizing null does nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const char** tail) {
    // Only the first statement in the text is compiled, and tail, when given, is set to what
    // follows it. On failure SQLite leaves the handle null, so throwing from the constructor leaks
    // nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, tail) != SQLITE_OK) {
      throw SqlError(database_error(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// $1, ?1 and :1 name the first value; a bare ? takes the value of its position.
std::size_t value_index(sqlite3_stmt* stmt, int parameter) {
  // SQLite numbers $ parameters by first appearance: in VALUES ($2, $1, $1), $2 is parameter 1 and
  // $1 is parameter 2. The digits in the name must therefore choose the value, not the parameter's
  // number.
  const char* name = sqlite3_bind_parameter_name(stmt, parameter);
  if (!name) return static_cast<std::size_t>(parameter);
  const std::string_view digits(name + 1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    throw SqlError(fmt::format("Query parameter {} is not supported; use $1, $2, ...", name));
  }
  return std::stoul(std::string(digits));
}

void bind_values(sqlite3* db, sqlite3_stmt* stmt, const json& values) {
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int parameter = 1; parameter <= count; ++parameter) {
    const auto index = value_index(stmt, parameter);
    // Numbers count from 1, so $0 is refused, as is $2 when one value was given. Values that no
    // parameter names are ignored.
    if (index == 0 || index > values.size()) {
      throw SqlError(
          fmt::format("The query needs value {} but {} values were given", index, values.size()));
    }
    const json& value = values[index - 1];
    int rc = SQLITE_OK;
    if (value.is_null()) {
      rc = sqlite3_bind_null(stmt, parameter);
    } else if (value.is_boolean()) {
      rc = sqlite3_bind_int(stmt, parameter, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer() &&
               (!value.is_number_unsigned() ||
                value.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<sqlite3_int64>::max()))) {
      rc = sqlite3_bind_int64(stmt, parameter, value.get<sqlite3_int64>());
    } else if (value.is_number()) {
      rc = sqlite3_bind_double(stmt, parameter, value.get<double>());
    } else {
      // Arrays and objects are stored as their JSON text. SQLITE_TRANSIENT makes SQLite take its
      // own copy, which it needs because this string is gone before the statement runs.
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      rc = sqlite3_bind_text(stmt, parameter, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw SqlError(database_error(db));
  }
}

json column_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      // A blob becomes an array of numbers, so the two bytes 1 and 255 are answered as [1,255].
      return json(std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(stmt, column)));
    }
    default:
      return nullptr;
  }
}

// The pages' statements stay inside the settings database: no other file attached (the data
// server's records would lie past every rule of its API), none written by VACUUM INTO, no
// extension loaded.
int refuse_other_files(void*, int action, const char* first, const char*, const char*,
                       const char*) {
  // SQLite asks this while compiling, so a denied ATTACH or DETACH fails in the Statement
  // constructor, before any of that statement has run.
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return first && std::string_view(first) == "load_extension" ? SQLITE_DENY : SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

// Called before the connection enters the map, so no page statement can run on it without these
// limits. The attach limit of 0 stands beside the authorizer's refusal, and defensive mode bars
// SQL that could corrupt the file, such as direct writes to the schema table.
void confine(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_set_authorizer(db, refuse_other_files, nullptr);
}

// One connection per database file, kept for the rest of the run (the pages never close it).
class Databases {
 public:
  ~Databases() {
    for (auto& [path, db] : open_) sqlite3_close_v2(db);
  }

  // The database a URL names, opened only when it is the settings database in the data root:
  // nothing else, the data server's own database above all, is the pages' to touch.
  fs::path resolve(const BridgeHost& host, const std::string& url) const {
    if (!url.starts_with(kScheme)) {
      throw SqlError(fmt::format("Only sqlite: databases can be loaded, not {}", url));
    }
    if (!host.folders.data_root) throw SqlError("The data root is not known yet");
    const fs::path root = host.folders.data_root();
    fs::path path = decode_database_path(std::string_view(url).substr(kScheme.size()));
    if (path.is_relative()) path = root / path;
    std::error_code ec;
    // The weak form accepts a file that does not exist yet, as before the first load, and still
    // resolves links and ".." in the part that does. The comparison is thus between places, not
    // spellings.
    const auto wanted = fs::weakly_canonical(path, ec);
    const auto settings = fs::weakly_canonical(root / kSettingsDatabase, ec);
    if (ec || wanted != settings) {
      throw SqlError(
          fmt::format("Only the settings database can be opened, not {}", path.string()));
    }
    // The canonical path is the map's key, so a relative and an absolute URL of the same file find
    // the same connection.
    return settings;
  }

  void load(const fs::path& path) {
    std::lock_guard lock(mutex_);
    // Loading again keeps the open connection, along with its temporary tables.
    if (open_.count(path)) return;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
      // The handle is null only when SQLite could not allocate one. Otherwise it must be closed
      // even after a failed open, and its message is copied first because closing frees it.
      const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close_v2(db);
      throw SqlError(
          fmt::format("Could not open the settings database {}: {}", path.string(), reason));
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    confine(db);
    open_[path] = db;
  }

  // The lock covers only the lookup. The returned pointer stays valid afterwards because
  // connections are closed nowhere but in the destructor.
  sqlite3* loaded(const fs::path& path, const std::string& url) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(path);
    if (it == open_.end()) throw SqlError(fmt::format("Database {} is not loaded", url));
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::map<fs::path, sqlite3*> open_;
};

const json& values_of(const Args& args) {
  // Static, so that the reference returned for missing or null values outlives the call.
  static const json none = json::array();
  const json& values = args.value("values");
  if (values.is_null()) return none;
  if (!values.is_array()) throw SqlError("The query values must be an array");
  return values;
}

json execute(sqlite3* db, const std::string& query, const json& values) {
  // The difference of running totals counts the whole text: one inserted row followed by three
  // deleted ones gives 4, where SQLite's plain change count covers only the last statement.
  const auto changes_before = sqlite3_total_changes64(db);
  const char* next = query.c_str();
  while (*next) {
    const char* tail = nullptr;
    Statement statement(db, next, &tail);
    next = tail;
    if (!statement.get()) continue;  // only white space or a comment was left
    // Every statement in the text gets the same values, so $1 means the first value in each of
    // them.
    bind_values(db, statement.get(), values);
    int rc;
    // Rows, such as those of a RETURNING clause, are stepped over and dropped, since the statement
    // has to run to its end.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw SqlError(database_error(db));
  }
  return {{"rowsAffected", sqlite3_total_changes64(db) - changes_before},
          {"lastInsertId", sqlite3_last_insert_rowid(db)}};
}

json select(sqlite3* db, const std::string& query, const json& values) {
  // No tail is asked for, so only the first statement of the text is run.
  Statement statement(db, query.c_str(), nullptr);
  json rows = json::array();
  if (!statement.get()) return rows;
  bind_values(db, statement.get(), values);
  const int columns = sqlite3_column_count(statement.get());
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    json row = json::object();
    for (int column = 0; column < columns; ++column) {
      // Columns are keyed by name, so of two with the same name the later one wins: SELECT 1 AS x,
      // 2 AS x gives {"x":2}.
      row[sqlite3_column_name(statement.get(), column)] = column_value(statement.get(), column);
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) throw SqlError(database_error(db));
  return rows;
}

}  // namespace

void register_sql_plugin(BridgeHost& host) {
  // Shared by the three handlers, so that execute and select find what load opened; it lives as
  // long as any of them does. The host is captured by reference and must outlive them.
  auto databases = std::make_shared<Databases>();
  // Inline: the settings database is small and local, and the pages rely on their statements
  // running in the order they were sent.
  register_command(host.registry, plugin_command("sql", "load"), Kind::Inline,
                   {{"db", ArgKind::Text}},
                   [&host, databases](const Args& args, const CallContext&) {
                     const auto& url = args.text("db");
                     databases->load(databases->resolve(host, url));
                     return Reply::success(url);
                   });
  const std::vector<Param> statement_params = {
      {"db", ArgKind::Text}, {"query", ArgKind::Text}, {"values", ArgKind::OptionalJson}};
  register_command(host.registry, plugin_command("sql", "execute"), Kind::Inline, statement_params,
                   [&host, databases](const Args& args, const CallContext&) {
                     const auto& url = args.text("db");
                     sqlite3* db = databases->loaded(databases->resolve(host, url), url);
                     return Reply::success(execute(db, args.text("query"), values_of(args)));
                   });
  register_command(host.registry, plugin_command("sql", "select"), Kind::Inline, statement_params,
                   [&host, databases](const Args& args, const CallContext&) {
                     const auto& url = args.text("db");
                     sqlite3* db = databases->loaded(databases->resolve(host, url), url);
                     return Reply::success(select(db, args.text("query"), values_of(args)));
                   });
}

}  // namespace quenzo::bridge
