/*
 * Exercises the sql commands on real SQLite files in a test host's data root: loading, binding and
 * reading values, recognising one database under several spellings, and refusing other files and
 * malformed statements. Most tests load the settings database first, because execute and select
 * work only on a loaded one. The last test builds a second database with SQLite directly and reads
 * it back the same way, so its check does not depend on the code under test.
 */
#include "src/bridge/plugin_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;

constexpr const char* kUrl = "sqlite:quenzo_settings.db";

json statement(const std::string& db, const std::string& query, json values = json::array()) {
  return {{"db", db}, {"query", query}, {"values", std::move(values)}};
}

TEST(SqlPlugin, LoadsTheSettingsDatabaseInsideTheDataRoot) {
  TestHost t;
  const Reply loaded = t.call("plugin:sql|load", json{{"db", kUrl}}.dump());
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // The answer is the URL as it was sent, not the resolved path.
  EXPECT_EQ(loaded.value, kUrl);
  EXPECT_TRUE(fs::exists(t.data() / "quenzo_settings.db"));
}

TEST(SqlPlugin, ExecutesAndSelectsWithNumberedValues) {
  TestHost t;
  ASSERT_TRUE(t.call("plugin:sql|load", json{{"db", kUrl}}.dump()).ok);
  Reply reply = t.call(
      "plugin:sql|execute",
      statement(kUrl, "CREATE TABLE local_settings (key TEXT PRIMARY KEY, value TEXT, n, f, b)")
          .dump());
  ASSERT_TRUE(reply.ok) << reply.error;

  reply = t.call("plugin:sql|execute",
                 statement(kUrl, "INSERT INTO local_settings VALUES ($1, $2, $3, $4, $5)",
                           {"app_mode", "server", 42, 1.5, true})
                     .dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  // A text primary key does not replace the rowid, so the first row still reports 1 as its insert
  // id.
  EXPECT_EQ(reply.value, json({{"rowsAffected", 1}, {"lastInsertId", 1}}));

  // $2 before $1, and a value used twice.
  reply = t.call("plugin:sql|execute",
                 statement(kUrl,
                           "INSERT INTO local_settings (key, value, n) VALUES ($2, $1, $1) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           {"7", "pb_server_url"})
                     .dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value["lastInsertId"], 2);

  reply =
      t.call("plugin:sql|select",
             statement(kUrl, "SELECT key, value, n, f, b FROM local_settings ORDER BY key").dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  // The boolean comes back as 1 because it was bound as an integer. In the second row n is the
  // text "7", since $1 was a string and the column converts nothing; f and b were not inserted and
  // read as null.
  EXPECT_EQ(reply.value, json::parse(R"([
    {"key":"app_mode","value":"server","n":42,"f":1.5,"b":1},
    {"key":"pb_server_url","value":"7","n":"7","f":null,"b":null}])"));

  reply = t.call("plugin:sql|execute",
                 statement(kUrl, "DELETE FROM local_settings WHERE key <> $1", {"none"}).dump());
  // Both keys differ from "none", so both rows go.
  EXPECT_EQ(reply.value["rowsAffected"], 2);
}

TEST(SqlPlugin, OneConnectionPerDatabaseWhateverTheSpelling) {
  TestHost t;
  const std::string absolute = "sqlite:" + (t.data() / "quenzo_settings.db").string();
  ASSERT_TRUE(t.call("plugin:sql|load", json{{"db", kUrl}}.dump()).ok);
  ASSERT_TRUE(t.call("plugin:sql|load", json{{"db", absolute}}.dump()).ok);
  ASSERT_TRUE(t.call("plugin:sql|execute", statement(kUrl, "CREATE TEMP TABLE t (x)").dump()).ok);
  // A temporary table lives in its connection only: seen through the other spelling, it is one.
  const Reply reply = t.call("plugin:sql|select", statement(absolute, "SELECT * FROM t").dump());
  EXPECT_TRUE(reply.ok) << reply.error;
}

TEST(SqlPlugin, DecodesExactlyThreeEscapesOfTheUrl) {
  TestHost t;
  // A data root whose name holds the escaped characters, and an escape that must stay as text.
  const fs::path root = t.tree.make_dir("da%ta?#x%23");
  t.host.folders.data_root = [root] { return root; };
  // The folder's own "%23" is written as "%2523". A second decoding pass would turn it into "#"
  // and miss the folder.
  const std::string url =
      "sqlite:" + t.tree.root().string() + "/da%25ta%3F%23x%2523/" + "quenzo_settings.db";
  const Reply reply = t.call("plugin:sql|load", json{{"db", url}}.dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_TRUE(fs::exists(root / "quenzo_settings.db"));
}

TEST(SqlPlugin, RefusesEveryOtherDatabaseAndBadStatements) {
  TestHost t;
  // The folder exists, so a load that wrongly went through would be able to create data.db there,
  // which the check after the loop would notice.
  fs::create_directories(t.data() / "pb_data");
  const struct {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"plugin:sql|load",
       {{"db", "sqlite:pb_data/data.db"}},
       "Only the settings database can be opened, not " + (t.data() / "pb_data/data.db").string()},
      {"plugin:sql|load",
       {{"db", "sqlite:../quenzo_settings.db"}},
       "Only the settings database can be opened, not " +
           (t.data() / "../quenzo_settings.db").string()},
      {"plugin:sql|load",
       {{"db", "quenzo_settings.db"}},
       "Only sqlite: databases can be loaded, not quenzo_settings.db"},
      {"plugin:sql|select", statement(kUrl, "SELECT 1"),
       "Database sqlite:quenzo_settings.db is not loaded"},
      {"plugin:sql|load",
       {{"db", 5}},
       "invalid args `db` for command `plugin:sql|load`: invalid type: integer `5`, expected a "
       "string"},
  };
  // Runs before any load, because the SELECT row expects the "is not loaded" error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(t.call(c.command, c.args.dump()).error, c.error);
  }
  EXPECT_FALSE(fs::exists(t.data() / "pb_data" / "data.db"));

  ASSERT_TRUE(t.call("plugin:sql|load", json{{"db", kUrl}}.dump()).ok);
  const struct {
    json args;
    std::string error;
  } statements[] = {
      {statement(kUrl, "SELECT * FROM missing"), "Settings database error: no such table: missing"},
      {statement(kUrl, "SELECT $1, $2", {1}), "The query needs value 2 but 1 values were given"},
      {statement(kUrl, "SELECT $name", {1}),
       "Query parameter $name is not supported; use $1, $2, ..."},
      {statement(kUrl, "SELECT 1", "x"), "The query values must be an array"},
  };
  for (const auto& c : statements) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(t.call("plugin:sql|select", c.args.dump()).error, c.error);
  }
}

TEST(SqlPlugin, StatementsNeverReachAnotherFile) {
  TestHost t;
  ASSERT_TRUE(t.call("plugin:sql|load", json{{"db", kUrl}}.dump()).ok);
  // The data server's own database, whose records only its rules may change.
  const fs::path records = t.data() / "pb_data" / "data.db";
  // SQLite creates the database file but not its folder.
  fs::create_directories(records.parent_path());
  {
    sqlite3* db = nullptr;
    sqlite3_open(records.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE orders (total REAL); INSERT INTO orders VALUES (10)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
  }
  const fs::path copy = t.data() / "elsewhere.db";
  const std::string refused[] = {
      "ATTACH '" + records.string() + "' AS pb",
      "ATTACH '" + records.string() + "' AS pb; UPDATE pb.orders SET total = 0",
      "ATTACH 'file:" + records.string() + "?mode=rw' AS pb",
      "DETACH main",
      "VACUUM INTO '" + copy.string() + "'",
      "SELECT load_extension('/tmp/nothing.so')",
  };
  // Each text goes through both commands, as execute and select compile and step their statements
  // separately.
  for (const auto& query : refused) {
    const Reply reply = t.call("plugin:sql|execute", statement(kUrl, query).dump());
    EXPECT_FALSE(reply.ok) << query;
    const Reply selected = t.call("plugin:sql|select", statement(kUrl, query).dump());
    EXPECT_FALSE(selected.ok) << query;
  }
  EXPECT_FALSE(fs::exists(copy));
  sqlite3* db = nullptr;
  // Read-only, so the check can neither change the records nor create the file if it has gone.
  sqlite3_open_v2(records.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // Starts at 0, the value the refused UPDATE would have written, so 10 proves both that the row
  // was read and that it is unchanged.
  double total = 0;
  sqlite3_exec(
      db, "SELECT total FROM orders",
      [](void* out, int, char** values, char**) {
        *static_cast<double*>(out) = std::stod(values[0]);
        return 0;
      },
      &total, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(total, 10);
  // The settings database itself still works.
  EXPECT_TRUE(t.call("plugin:sql|execute", statement(kUrl, "CREATE TABLE t (x)").dump()).ok);
  EXPECT_TRUE(t.call("plugin:sql|execute", statement(kUrl, "INSERT INTO t VALUES (1)").dump()).ok);
  EXPECT_EQ(t.call("plugin:sql|select", statement(kUrl, "SELECT x FROM t").dump()).value,
            json::parse(R"([{"x":1}])"));
}

}  // namespace
}  // namespace quenzo::bridge
