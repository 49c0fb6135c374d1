/*
 * Runs backup_databases on temporary data roots and reads the results back from disk. The first
 * test goes from an empty root to a filled one and then to one whose backup folder cannot be made;
 * the second covers a refusal for lack of room, a copy that breaks off and a copy that succeeds.
 * Apart from the one with a pretended figure, the calls measure the real disk and need somewhat
 * more than 64 MiB free there.
 */
#include "src/backup/folder_copy.h"

#include <gtest/gtest.h>

#include "src/backup/disk_room.h"
#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::db_names;
using testing::limit_file_size;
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
  // rfind with position 0 tests only the start of the text, since what follows is the system's
  // wording.
  EXPECT_EQ(std::get<std::string>(blocked).rfind("Failed to create backup dir: ", 0), 0u);
}

TEST(BackupDatabases, AFullDiskLeavesNoPartCopyAndTheServersArchivesStayOut) {
  TempDir dir;
  make_db(dir.path() / "pb_data" / "data.db", {"order"});
  write_text(dir.path() / "pb_data" / "backups" / "pb_1.zip", std::string(4096, 'z'));
  write_text(dir.path() / "pb_data" / "storage" / "big.bin", std::string(64 * 1024, 'b'));

  // 1 MiB is less than the 64 MiB margin alone, so the call is refused whatever the size of the
  // data.
  test_hooks::pretend_free_bytes(1 << 20);
  auto refused = backup_databases(dir.path(), 1);
  // Reset before the assertions, because a failed ASSERT leaves the test and the pretended figure
  // would reach later calls.
  test_hooks::pretend_free_bytes(std::nullopt);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("Not enough free disk space"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "backups" / "backup_1"));

  // Runs in a child process, which exits with 0 only if an error text came back. big.bin has 64
  // KiB, twice the limit passed, and the parent then looks for remains in the same directory.
  EXPECT_EXIT(
      {
        limit_file_size(32 * 1024);
        auto outcome = backup_databases(dir.path(), 2);
        ::_exit(std::holds_alternative<std::string>(outcome) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(dir.path() / "backups" / "backup_2"));

  auto copied = backup_databases(dir.path(), 3);
  ASSERT_TRUE(std::holds_alternative<fs::path>(copied));
  EXPECT_TRUE(fs::exists(std::get<fs::path>(copied) / "pb_data" / "storage" / "big.bin"));
  EXPECT_FALSE(fs::exists(std::get<fs::path>(copied) / "pb_data" / "backups"));
}

}  // namespace
}  // namespace quenzo::backup
