/*
 * Runs the migration on real folders, with the clock, the free space and the port answer supplied
 * by a fake. Tests that go through step() cover the whole gate including the failure counter,
 * while those on free space and on the switch call migrate_legacy_data directly and leave the
 * counter out. Beside the result text they check what is left next to the executable, since a
 * forgotten lock or staging folder would affect the next start.
 */
#include "src/data_root/migration.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/data_root/platform_facts_fake.h"

namespace quenzo {
namespace {

namespace fs = std::filesystem;
using platform::CapturedLog;
using platform::FakePlatformFacts;
using platform::read_text;
using platform::ScratchDir;
using platform::write_text;

constexpr std::string_view kTarget = "app_lib::paths";
// The fake clock's time. It turns up again in the staging folder's name, in last_at of the counter
// file and in the note.
constexpr std::uint64_t kNow = 1765000000;

// Gives each test an executable folder and an empty per-user folder. portable_ is only a path and
// is not created, because the switch needs that name to be free.
class Migration : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = dir_.path() / "Pos";
    portable_ = exe_ / "data";
    app_data_ = dir_.path() / "appdata";
    fs::create_directories(exe_);
    fs::create_directories(app_data_);
    facts_.clock = std::chrono::system_clock::time_point(std::chrono::seconds(kNow));
    // 2^40 bytes, so the space check passes unless a test lowers it.
    facts_.free = 1ull << 40;
  }

  // The data server's folder with its companions, a backup and an empty storage folder.
  void server_fixture() {
    // Two files migrate here, 3000 + 200 = 3200 bytes. The -shm file and the backup are excluded,
    // and the storage folder holds no file to list.
    write_text(app_data_ / "pb_data" / "data.db", std::string(3000, 'd'));
    write_text(app_data_ / "pb_data" / "data.db-wal", std::string(200, 'w'));
    write_text(app_data_ / "pb_data" / "data.db-shm", "shm");
    write_text(app_data_ / "pb_data" / "backups" / "pb_backup_1.zip", "zip");
    fs::create_directories(app_data_ / "pb_data" / "storage");
  }

  MigrationResult step() { return run_migration_step(exe_, portable_, app_data_, facts_); }

  void set_lock_age(std::chrono::seconds age) {
    write_text(exe_ / "data.mig.lock", "");
    // The time is set after the write, which would otherwise leave the real time on the file. The
    // age counts back from kNow, the time the migration sees.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(kNow)) - age;
    fs::last_write_time(exe_ / "data.mig.lock", std::chrono::file_clock::from_sys(when));
  }

  ScratchDir dir_;
  fs::path exe_, portable_, app_data_;
  FakePlatformFacts facts_;
  CapturedLog log_;
};

TEST_F(Migration, CopiesTheServerFilesAndSwitchesInOneRename) {
  server_fixture();
  const auto result = step();
  ASSERT_TRUE(result.ok) << result.text;
  // Only the start and the end are compared, since the seconds between them vary from run to run.
  EXPECT_TRUE(result.text.starts_with("migrated 2 files (0 MB) from AppData in ")) << result.text;
  EXPECT_TRUE(result.text.ends_with("s"));

  EXPECT_EQ(read_text(portable_ / "pb_data" / "data.db"), std::string(3000, 'd'));
  EXPECT_EQ(read_text(portable_ / "pb_data" / "data.db-wal"), std::string(200, 'w'));
  // One check for each reason to stay behind: a shared-memory file, the backups folder and a
  // folder without files.
  EXPECT_FALSE(fs::exists(portable_ / "pb_data" / "data.db-shm"));
  EXPECT_FALSE(fs::exists(portable_ / "pb_data" / "backups"));
  EXPECT_FALSE(fs::exists(portable_ / "pb_data" / "storage"));

  const auto stamp = nlohmann::json::parse(read_text(portable_ / ".quenzo_data"));
  EXPECT_EQ(stamp.size(), 7u);
  EXPECT_EQ(stamp["files"], 2);
  EXPECT_EQ(stamp["bytes"], 3200);
  EXPECT_EQ(stamp["migrated_at"], stamp["created_at"]);
  EXPECT_EQ(stamp["migrated_from"], app_data_.string());

  const auto note = nlohmann::json::parse(read_text(app_data_ / "migrated_to.json"));
  EXPECT_EQ(note, (nlohmann::json{{"at", kNow},
                                  {"moved_to", portable_.string()},
                                  {"note",
                                   "Quenzo now stores its data beside the executable. This folder "
                                   "is kept as a backup."},
                                  {"schema", 1}}));
  // The old folder keeps everything it had.
  EXPECT_EQ(read_text(app_data_ / "pb_data" / "data.db-shm"), "shm");

  // Beside the executable only the new root remains.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(exe_)) names.push_back(e.path().filename().string());
  // The exact list shows that the lock, the staging folder and the counter file are all gone.
  EXPECT_EQ(names, std::vector<std::string>{"data"});
  EXPECT_TRUE(log_.has(kTarget, "INFO",
                       "[paths][migrate] copying 2 files (0 MB) from " + app_data_.string() +
                           " \xE2\x86\x92 " + portable_.string()));
  EXPECT_TRUE(log_.has(kTarget, "INFO", "[paths][migrate] " + result.text));
}

TEST_F(Migration, FixedFilesAreCopiedWhenTheyArePlainFiles) {
  write_text(app_data_ / "quenzo_settings.db", "s");
  write_text(app_data_ / "app_mode.json", "{}");
  // A folder under one of the fixed names is not a regular file and is passed over, so two files
  // are counted and not three.
  fs::create_directories(app_data_ / "cloud_config.json");
  write_text(app_data_ / "unrelated.txt", "u");
  const auto result = step();
  ASSERT_TRUE(result.ok) << result.text;
  EXPECT_TRUE(result.text.starts_with("migrated 2 files")) << result.text;
  EXPECT_EQ(read_text(portable_ / "quenzo_settings.db"), "s");
  EXPECT_FALSE(fs::exists(portable_ / "cloud_config.json"));
  EXPECT_FALSE(fs::exists(portable_ / "unrelated.txt"));
}

TEST_F(Migration, FailureCounterReading) {
  // Only a whole number from 0 to 4294967295 is taken as the count; the other contents give 0,
  // which lets the migration try again.
  const struct {
    const char* content;
    std::uint32_t count;
  } cases[] = {
      {R"({"attempts": 2, "last_at": 1, "last_error": "x"})", 2},
      {"not json", 0},
      {R"({"attempts": -1})", 0},
      {R"({"attempts": 3.0})", 0},
      {R"({"attempts": "3"})", 0},
      {R"({"last_error": "x"})", 0},
      {R"({"attempts": 99999999999})", 0},
  };
  for (const auto& c : cases) {
    write_text(exe_ / ".migration_failed", c.content);
    EXPECT_EQ(read_failure_count(exe_), c.count) << c.content;
  }
  fs::remove(exe_ / ".migration_failed");
  EXPECT_EQ(read_failure_count(exe_), 0u);
}

TEST_F(Migration, ThirdFailureGivesUpAndLaterStartsDecline) {
  // Two recorded failures still allow an attempt, and the one below becomes the third.
  write_text(exe_ / ".migration_failed", R"({"attempts": 2, "last_at": 1, "last_error": "x"})");
  // An empty AppData root fails the attempt with "nothing to migrate".
  auto result = step();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text, "nothing to migrate");
  const auto counter = nlohmann::json::parse(read_text(exe_ / ".migration_failed"));
  EXPECT_EQ(
      counter,
      (nlohmann::json{{"attempts", 3}, {"last_at", kNow}, {"last_error", "nothing to migrate"}}));
  EXPECT_TRUE(
      log_.has(kTarget, "ERROR",
               "[paths][migrate] giving up after 3 attempts. Last error: nothing to migrate"));

  // Now there is data to copy, so the refusal can only come from the counter.
  server_fixture();
  result = step();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text, "migration has failed 3 times; not retrying (delete " +
                             (exe_ / ".migration_failed").string() + " to retry)");
  // The refusal comes before the lock is taken and before any copying.
  EXPECT_FALSE(fs::exists(portable_));
  EXPECT_FALSE(fs::exists(exe_ / "data.mig.lock"));
}

TEST_F(Migration, FirstFailureIsCountedWithAWarning) {
  const auto result = step();
  EXPECT_EQ(result.text, "nothing to migrate");
  EXPECT_EQ(read_failure_count(exe_), 1u);
  EXPECT_TRUE(log_.has(kTarget, "WARN", "[paths][migrate] attempt 1 failed: nothing to migrate"));
  // This attempt fails after taking the lock, so the check shows that a failing run releases it
  // too.
  EXPECT_FALSE(fs::exists(exe_ / "data.mig.lock"));
}

TEST_F(Migration, SuccessClearsTheCounter) {
  // One earlier failure is below the limit, so the step still runs.
  write_text(exe_ / ".migration_failed", R"({"attempts": 1})");
  server_fixture();
  ASSERT_TRUE(step().ok);
  EXPECT_FALSE(fs::exists(exe_ / ".migration_failed"));
}

TEST_F(Migration, BusyDataServerPortDefersWithoutCounting) {
  // With data present the migration would succeed, which leaves the port as the only reason to
  // stop.
  server_fixture();
  facts_.port_answers = true;
  const auto result = step();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text,
            "something is already serving 127.0.0.1:8090 \xE2\x80\x94 deferring migration");
  EXPECT_FALSE(fs::exists(exe_ / ".migration_failed"));
  // The port is asked before the lock is taken, so no lock file is ever made.
  EXPECT_FALSE(fs::exists(exe_ / "data.mig.lock"));
}

TEST_F(Migration, LockAge) {
  server_fixture();
  // Exactly at the limit the lock still counts as held; "File exists" is the system's text for
  // EEXIST.
  set_lock_age(std::chrono::seconds(1800));
  auto result = step();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text, "another instance is migrating (" + (exe_ / "data.mig.lock").string() +
                             "): File exists");
  EXPECT_EQ(read_failure_count(exe_), 1u);
  // The run that was turned away must leave the other run's lock alone.
  EXPECT_TRUE(fs::exists(exe_ / "data.mig.lock"));

  // One second more makes the lock stale. The failure counted above is only the first, so the step
  // is not declined.
  set_lock_age(std::chrono::seconds(1801));
  result = step();
  EXPECT_TRUE(result.ok) << result.text;
  EXPECT_TRUE(log_.has(
      kTarget, "WARN",
      "[paths][migrate] stealing a stale migration lock at " + (exe_ / "data.mig.lock").string()));
  EXPECT_FALSE(fs::exists(exe_ / "data.mig.lock"));
}

TEST_F(Migration, FreeSpaceMustCoverTheDataAndATenth) {
  server_fixture();  // 3200 bytes: need 3520
  // One byte short of the need. The message shows 0 MB twice because both numbers are cut down to
  // whole megabytes.
  facts_.free = 3519;
  auto result = migrate_legacy_data(exe_, portable_, app_data_, facts_);
  EXPECT_EQ(result.text, "not enough free space: need ~0 MB, have 0 MB");
  EXPECT_FALSE(fs::exists(portable_));
  facts_.free = 3520;
  result = migrate_legacy_data(exe_, portable_, app_data_, facts_);
  EXPECT_TRUE(result.ok) << result.text;
}

TEST_F(Migration, OrphanedStagingFoldersAreRemovedButNotLookAlikeFiles) {
  server_fixture();
  write_text(exe_ / "data.mig_1700000000" / "pb_data" / "data.db", "half");
  // Has the staging prefix but is a plain file, so the removal must pass it over.
  write_text(exe_ / "data.mig_notes", "keep");
  ASSERT_TRUE(step().ok);
  EXPECT_FALSE(fs::exists(exe_ / "data.mig_1700000000"));
  EXPECT_EQ(read_text(exe_ / "data.mig_notes"), "keep");
  EXPECT_TRUE(log_.has(
      kTarget, "INFO",
      "[paths][migrate] removing orphaned staging dir " + (exe_ / "data.mig_1700000000").string()));
}

TEST_F(Migration, SwitchNeverReplacesAnExistingFolder) {
  // Linux would let a plain rename() replace an empty folder; the switch must refuse.
  server_fixture();
  // Even an empty folder blocks the switch. The direct call reaches the rename without the gate in
  // front of it.
  fs::create_directories(portable_);
  const auto result = migrate_legacy_data(exe_, portable_, app_data_, facts_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.text, "could not switch " +
                             (exe_ / ("data.mig_" + std::to_string(kNow))).string() +
                             " into place: File exists");
  // The refused switch moved nothing into the folder, and the complete staging copy was removed
  // again.
  EXPECT_TRUE(fs::is_empty(portable_));
  EXPECT_FALSE(fs::exists(exe_ / ("data.mig_" + std::to_string(kNow))));
  EXPECT_FALSE(fs::exists(exe_ / "data.mig.lock"));
}

}  // namespace
}  // namespace quenzo
