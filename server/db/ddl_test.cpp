/*
 * Checks how index text is parsed and printed, and how saving a collection changes real tables.
 * The parsing test needs no database. The others share a fixture whose in-memory connection gets
 * the system tables before each test and whose schema grows with each collection created. A
 * changed definition is saved against the old one, and plain SQL then shows what became of the
 * stored row.
 */
#include "server/db/ddl.h"

#include <gtest/gtest.h>

#include "server/core/api_error.h"

namespace qz::db {
namespace {

using nlohmann::json;
using schema::Collection;
using schema::collection_from_json;
using schema::Schema;

// A refused text expects no columns, and its last two values in the table go unchecked.
TEST(ParseIndex, AcceptsPlainColumnIndexesOnly) {
  struct Case {
    const char* sql;
    bool ok;
    bool unique;
    std::size_t columns;
  } cases[] = {
      {"CREATE UNIQUE INDEX `idx_email` ON `users` (`email` COLLATE NOCASE)", true, true, 1},
      {"CREATE INDEX idx_a ON t (a, b DESC)", true, false, 2},
      {"create index if not exists \"i\" on \"t\" (\"a\")", true, false, 1},
      {"CREATE INDEX x ON t (a); DROP TABLE users", false, false, 0},
      {"CREATE INDEX x ON t (lower(a))", false, false, 0},
      {"CREATE INDEX x ON t (a) WHERE a > 0", false, false, 0},
      {"DROP TABLE t", false, false, 0},
  };
  for (const auto& c : cases) {
    auto ix = parse_index(c.sql);
    EXPECT_EQ(ix.has_value(), c.ok) << c.sql;
    // EXPECT_EQ lets the loop go on after a mismatch, so an empty result has to be kept from being
    // dereferenced here.
    if (ix && c.ok) {
      EXPECT_EQ(ix->unique, c.unique) << c.sql;
      EXPECT_EQ(ix->columns.size(), c.columns) << c.sql;
    }
  }
  // The table comes from the argument, not from the parsed text, so an index can follow its
  // columns to another table: `old` goes in and "new" comes out.
  EXPECT_EQ(index_sql(*parse_index("CREATE INDEX i ON old (a COLLATE NOCASE)"), "new"),
            "CREATE INDEX IF NOT EXISTS \"i\" ON \"new\" (\"a\" COLLATE NOCASE)");
}

class SchemaChanges : public ::testing::Test {
 protected:
  db::Connection conn{":memory:"};
  Schema schema;
  void SetUp() override { ensure_system_tables(conn); }
  // The collection joins the schema only after the save succeeded, so a refused one leaves no
  // trace for later calls.
  Collection create(const json& def) {
    Collection c = collection_from_json(def, nullptr);
    save_collection(conn, schema, c, nullptr);
    schema.collections.push_back(c);
    return c;
  }
};

TEST_F(SchemaChanges, RebuildKeepsDataThroughRenamesAndSingleToMultiChanges) {
  Collection c = create({{"name", "items"},
                         {"fields",
                          {{{"name", "title"}, {"type", "text"}},
                           {{"name", "tag"}, {"type", "select"}, {"values", {"a", "b"}}}}},
                         {"indexes", {"CREATE INDEX idx_title ON items (title)"}}});
  conn.run("INSERT INTO items (id, title, tag) VALUES ('r1', 'Tea', 'a')");
  // The definition written back holds one field ahead of the two given above, so title sits at
  // position 1 and tag at 2.
  json def = c.to_json();
  def["fields"][1]["name"] = "name";  // title -> name
  def["fields"][2]["maxSelect"] = 2;  // tag becomes multi
  def["indexes"] = {"CREATE INDEX idx_name ON items (name)"};
  Collection updated = collection_from_json(def, &c);
  save_collection(conn, schema, updated, &c);
  auto st = conn.prepare("SELECT name, tag FROM items WHERE id = 'r1'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "Tea");
  EXPECT_EQ(st.text(1), R"(["a"])");
}

TEST_F(SchemaChanges, RefusesUnknownRelationTargetsDuplicateNamesAndBadIndexes) {
  create({{"name", "a"}, {"fields", json::array()}});
  // "A" differs from the existing "a" by case alone, which SQLite does not tell apart in table
  // names.
  EXPECT_THROW(create({{"name", "A"}, {"fields", json::array()}}), ApiError);
  EXPECT_THROW(
      create({{"name", "b"},
              {"fields", {{{"name", "r"}, {"type", "relation"}, {"collectionId", "nope"}}}}}),
      ApiError);
  EXPECT_THROW(create({{"name", "c"},
                       {"fields", json::array()},
                       {"indexes", {"CREATE INDEX i ON c (missing)"}}}),
               ApiError);
  EXPECT_THROW(collection_from_json({{"name", "bad name"}}, nullptr), ApiError);
}

}  // namespace
}  // namespace qz::db
