#include "src/backup/folder_copy.h"

#include <gtest/gtest.h>

#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::db_names;
using testing::make_db;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(BackupDatabases, CopiesWhatTheDataRootHolds) {
  TempDir dir;
  auto empty = backup_databases(dir.path(), 1718000000);
  ASSERT_TRUE(std::holds_alternative<fs::path>(empty));
  EXPECT_EQ(std::get<fs::path>(empty), dir.path() / "backups" / "backup_1718000000");
  EXPECT_TRUE(fs::is_empty(std::get<fs::path>(empty)));

  make_db(dir.path() / "pb_data" / "data.db", {"order"});
  write_text(dir.path() / "pb_data" / "storage" / "f", "file");
  make_db(dir.path() / "quenzo_settings.db", {"printer"});
  auto full = backup_databases(dir.path(), 1718000000);  // same second: same folder
  ASSERT_TRUE(std::holds_alternative<fs::path>(full)) << std::get<std::string>(full);
  const fs::path copy = std::get<fs::path>(full);
  EXPECT_EQ(copy, std::get<fs::path>(empty));
  EXPECT_EQ(db_names(copy / "quenzo_settings.db"), std::vector<std::string>{"printer"});
  EXPECT_EQ(db_names(copy / "pb_data" / "data.db"), std::vector<std::string>{"order"});
  EXPECT_EQ(read_text(copy / "pb_data" / "storage" / "f"), "file");

  EXPECT_EQ(std::get<fs::path>(backup_databases(dir.path(), -5)).filename(), "backup_0");

  write_text(dir.path() / "blocked" / "backups", "a file where the folder should be");
  auto blocked = backup_databases(dir.path() / "blocked", 1);
  ASSERT_TRUE(std::holds_alternative<std::string>(blocked));
  EXPECT_EQ(std::get<std::string>(blocked).rfind("Failed to create backup dir: ", 0), 0u);
}

}  // namespace
}  // namespace quenzo::backup
