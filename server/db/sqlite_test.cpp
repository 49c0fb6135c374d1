/*
 * Tests the statement cache of a connection on a database file in a temporary folder. The number
 * of statements SQLite itself holds shows whether one was reused, kept or finalized, since the
 * cache is private. Scopes matter here: a statement goes back to the cache only when its variable
 * ends.
 */
#include "server/db/sqlite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/core/ids.h"

namespace qz::db {
namespace {

struct TempDatabase {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qz-sqlite-" + random_hex(6));
  // The comma expression creates the folder before the file's path is formed; `dir` is declared
  // first and so is already set.
  std::filesystem::path file = (std::filesystem::create_directories(dir), dir / "test.db");
  ~TempDatabase() {
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor needs.
    std::filesystem::remove_all(dir, ec);
  }
};

// Statements alive on the connection, in use or kept for reuse.
int live_statements(const Connection& c) {
  int n = 0;
  // Passing null starts at the connection's first statement, and a null answer ends the walk.
  for (sqlite3_stmt* s = sqlite3_next_stmt(c.handle(), nullptr); s;
       s = sqlite3_next_stmt(c.handle(), s))
    ++n;
  return n;
}

TEST(StatementCache, HandsOutTheSameTextAgainResetAndUnbound) {
  TempDatabase db;
  Connection c(db.file);
  c.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  const char* sql = "SELECT v FROM t WHERE v >= ? ORDER BY v";
  {
    auto st = c.prepare(sql);
    st.bind(1, int64_t{2});
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 2);  // left in the middle of its rows
  }
  EXPECT_EQ(live_statements(c), 1);
  auto again = c.prepare(sql);
  EXPECT_EQ(live_statements(c), 1);
  // Unbound, `v >= NULL` matches nothing; bound anew it runs from its first row.
  EXPECT_FALSE(again.step());
  again.reset();
  again.bind(1, int64_t{1});
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.integer(0), 1);
}

TEST(StatementCache, TheSameTextInUseTwiceAtOnceGivesTwoStatements) {
  TempDatabase db;
  Connection c(db.file);
  c.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2);");
  const char* sql = "SELECT v FROM t ORDER BY v";
  {
    auto outer = c.prepare(sql);
    ASSERT_TRUE(outer.step());
    auto inner = c.prepare(sql);
    ASSERT_TRUE(inner.step());
    // The outer statement moves on to its second row while the inner one stays on its first, so
    // they share no position.
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.integer(0), 2);
    EXPECT_EQ(inner.integer(0), 1);
  }
  // The inner statement is destroyed first and takes the place in the cache; the outer one then
  // finds its text there and is finalized.
  EXPECT_EQ(live_statements(c), 1);
}

TEST(StatementCache, KeepsAtMostItsBoundOfTexts) {
  TempDatabase db;
  Connection c(db.file);
  // Each temporary is returned at the end of its line, so 168 different texts pass through one by
  // one and 40 are pushed out.
  for (std::size_t i = 0; i < Connection::kCachedStatements + 40; ++i)
    c.prepare("SELECT " + std::to_string(i)).step();
  EXPECT_EQ(live_statements(c), static_cast<int>(Connection::kCachedStatements));
}

TEST(StatementCache, AReusedStatementStillReportsTheTablesItWrites) {
  TempDatabase db;
  Connection c(db.file);
  c.exec("CREATE TABLE a (v INTEGER); CREATE TABLE b (v INTEGER);");
  // The insert names only `a`; `b` is written through the trigger, which SQLite compiles along
  // with the statement.
  c.exec("CREATE TRIGGER a_to_b AFTER INSERT ON a BEGIN INSERT INTO b VALUES (NEW.v); END;");
  std::set<std::string> written;
  c.note_written_tables(&written);
  c.run("INSERT INTO a VALUES (?)", {int64_t{1}});
  EXPECT_EQ(written, (std::set<std::string>{"a", "b"}));
  written.clear();
  c.run("SELECT v FROM a");
  EXPECT_TRUE(written.empty());
  // Same text as the first insert, so it comes from the cache, and with the set cleared the names
  // can only come from the remembered list.
  c.run("INSERT INTO a VALUES (?)", {int64_t{2}});
  EXPECT_EQ(written, (std::set<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qz::db
