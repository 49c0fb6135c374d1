/*
 * Runs whole restores against a temporary data root and checks what is left on disk, what was
 * reported and how often the server was stopped or launched. The fixture builds live data and a
 * backup with different names in it, so one look at a database tells which side won. Hooks in the
 * host let a test act at a named point: change files, set a size limit or end the process. Tests
 * that end the process run the restore in a child, and the parent then plays the next start on the
 * same folder. The last tests call the settings swap and the folder copy directly.
 */
#include "src/backup/restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "src/backup/auto_backup.h"
#include "src/backup/data_copy.h"
#include "src/backup/disk_room.h"
#include "src/backup/operation_lock.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore_journal.h"
#include "src/backup/test_support.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::db_names;
using testing::limit_file_size;
using testing::make_db;
using testing::make_zip;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// A data root with live data, a backup file of other data, and a stand-in data server whose
// port is open while it "runs".
class Restore : public ::testing::Test {
 protected:
  // The data root, the host's temp folder and the backup are siblings under one temporary folder,
  // so a test can require an empty temp folder while live data stays in place.
  fs::path root() const { return dir_.path() / "data"; }
  fs::path pb_data() const { return root() / "pb_data"; }
  fs::path qbk() const { return dir_.path() / "backup.qbk"; }

  void SetUp() override {
    make_db(pb_data() / "data.db", {"live order"});
    write_text(pb_data() / "storage" / "c" / "live.png", "live");
    make_db(root() / "quenzo_settings.db", {"live printer"});
    fs::create_directories(dir_.path() / "tmp");
    server_ = std::make_unique<quenzo::testing::LoopbackListener>();
    // The port is kept apart from the listener because the listener is destroyed on a stop, and
    // the relaunched one has to open the same port the host was given.
    port_ = server_->port();
  }

  // The backup: its own data.db and settings, packed as the writer packs them.
  void make_backup(std::vector<testing::ZipEntry> extra = {}, bool with_settings = true) {
    const fs::path source = dir_.path() / "source";
    // Some tests call this several times. Clearing the source folder keeps databases of an earlier
    // call, such as a settings.db, out of the next backup.
    fs::remove_all(source);
    make_db(source / "data.db", {"archived order"});
    std::vector<testing::ZipEntry> entries = {{"data.db", read_text(source / "data.db")},
                                              {"storage/c/old.png", "old"}};
    // Extra entries go into the inner archive, not the outer file. The outer file and its checksum
    // therefore stay valid, and a bad entry is met when the database is unpacked, after validation
    // and the snapshot.
    for (auto& e : extra) entries.push_back(std::move(e));
    make_zip(dir_.path() / "pb.zip", entries);
    // The checksum in the manifest is taken from pb.zip as it lies on disk, so pb.zip must be
    // finished before this line, and the same bytes must go into pb_backup.zip. That entry is
    // stored uncompressed.
    std::vector<testing::ZipEntry> qbk_entries = {
        {"manifest.json", manifest(sha256_file(dir_.path() / "pb.zip").hex)},
        {"pb_backup.zip", read_text(dir_.path() / "pb.zip"), ZIP_CM_STORE}};
    if (with_settings) {
      make_db(source / "settings.db", {"archived printer"});
      qbk_entries.push_back({"quenzo_settings.db", read_text(source / "settings.db")});
    }
    make_zip(qbk(), qbk_entries);
  }

  // The checksum is spliced into fixed JSON text without escaping, which works because it is a hex
  // string.
  static std::string manifest(const std::string& sha) {
    return R"({"app":"Quenzo POS","format_version":1,"app_version":"2.0.1","pb_version":"0.22",)"
           R"("created_at":"2026-03-01T10:00:00Z","counts":{"orders":1},"total_records":1,)"
           R"("pb_backup_sha256":")" +
           sha + R"(","file_name":""})";
  }

  // The callbacks capture the fixture and read its flags when they run, so a test may set a flag
  // before or after calling this. A test that needs more hooks changes the returned copy before
  // passing it on.
  RestoreHost host() {
    RestoreHost h;
    h.data_root = root();
    h.temp_dir = dir_.path() / "tmp";
    h.port = port_;
    h.stop_server = [this] {
      ++stops_;
      // Destroying the listener closes the port, which is how a stopped server looks from outside.
      // With the flag set the call is still counted but the port stays open.
      if (!server_survives_stop_) server_.reset();
    };
    h.launch_server = [this] {
      ++launches_;
      // A launch is counted even if nothing is opened. The null check keeps a second listener off
      // a port that the surviving one still holds.
      if (server_comes_back_ && !server_)
        server_ = std::make_unique<quenzo::testing::LoopbackListener>(port_);
    };
    h.emit_progress = [this](const nlohmann::ordered_json& p) { events_.push_back(p.dump()); };
    // One second each, so the tests in which the server never stops or never comes back end soon.
    h.stop_wait = std::chrono::seconds(1);
    h.ready_wait = std::chrono::seconds(1);
    return h;
  }

  // A restore of the backup whose host is killed at `point`.
  void kill_restore_at(const std::string& point) {
    auto h = host();
    // _exit skips destructors and exit handlers, so no cleanup in the restore gets to run, as with
    // a real kill. EXPECT_EXIT runs this in a child process: files it changed stay changed, while
    // counters and events in the parent do not move. If the point is never reached, the restore
    // returns and the expectation fails.
    h.at_point = [point](std::string_view reached) {
      if (reached == point) ::_exit(0);
    };
    EXPECT_EXIT(restore_backup(h, qbk()), ::testing::ExitedWithCode(0), "");
  }

  // Reduces the recorded events to their step names in the order they came, so a test can see how
  // far a restore got.
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(nlohmann::json::parse(e)["step"]);
    return out;
  }

  bool pre_restore_snapshot_exists() const {
    std::error_code ec;
    // With the error code, a backups folder that does not exist gives an empty range, and the
    // answer is false instead of an exception. rfind with position 0 matches at the start of the
    // name alone.
    for (const auto& entry : fs::directory_iterator(root() / "backups", ec)) {
      if (entry.path().filename().string().rfind("pre_restore_", 0) == 0) return true;
    }
    return false;
  }

  TempDir dir_;
  // Null while the server is stopped.
  std::unique_ptr<quenzo::testing::LoopbackListener> server_;
  std::uint16_t port_ = 0;
  // These two flags choose how the server misbehaves: the first keeps the port open through a
  // stop, the second, when false, keeps it closed after a launch.
  bool server_survives_stop_ = false;
  bool server_comes_back_ = true;
  int stops_ = 0;
  int launches_ = 0;
  // Each event is kept as dumped text, so a test can compare the exact JSON as well as the parsed
  // step.
  std::vector<std::string> events_;
};

TEST_F(Restore, ReplacesTheDataAndStagesTheSettings) {
  make_backup();
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(outcome)) << std::get<std::string>(outcome);
  const auto reply = restore_result_json(std::get<RestoreResult>(outcome));
  EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(reply["manifest"]["file_name"], "backup.qbk");
  EXPECT_EQ(reply["warnings"], nlohmann::json::array());

  EXPECT_EQ(steps(), (std::vector<std::string>{"validating", "safety_snapshot", "stopping",
                                               "restoring_database", "restoring_files",
                                               "restoring_settings", "finalizing"}));
  // Comparing the text pins the field names, the order of the fields and the counting from 1, with
  // 7 matching the number of steps listed above.
  EXPECT_EQ(events_.front(), R"({"index":1,"step":"validating","total":7})");

  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"archived order"});
  EXPECT_EQ(read_text(pb_data() / "storage/c/old.png"), "old");
  // The live picture is gone, so the folder was replaced as a whole and not merged with the
  // backup's files.
  EXPECT_FALSE(fs::exists(pb_data() / "storage/c/live.png"));
  // The live settings database is untouched until the next start swaps the pending one in.
  EXPECT_EQ(db_names(root() / "quenzo_settings.db"), std::vector<std::string>{"live printer"});
  EXPECT_EQ(db_names(root() / "quenzo_settings.db.pending"),
            std::vector<std::string>{"archived printer"});
  EXPECT_TRUE(pre_restore_snapshot_exists());
  // After a success the folder with the former live data must be gone; the safety snapshot is what
  // remains of it.
  for (const auto& entry : fs::directory_iterator(root())) {
    EXPECT_EQ(entry.path().filename().string().find("pb_data.old_"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
  EXPECT_EQ(stops_, 1);
  EXPECT_EQ(launches_, 1);

  // Plays the next start, which swaps the staged settings in and uses up the pending file.
  apply_pending_settings(root());
  EXPECT_EQ(db_names(root() / "quenzo_settings.db"), std::vector<std::string>{"archived printer"});
  EXPECT_FALSE(fs::exists(root() / "quenzo_settings.db.pending"));
}

// The last exit backup holds the data as it was: the restored data's next exit backup must not
// replace it, so the restore keeps it under a name of its own and says where; a failed restore
// leaves it in place.
TEST_F(Restore, KeepsTheLastExitBackupAsideAndNamesIt) {
  const fs::path folder = dir_.path() / "exit-backups";
  // A false result here means the configuration was written. It points the exit backup at this
  // folder, which is where the restore has to look for it.
  ASSERT_FALSE(write_auto_backup_config(root(), {true, folder.string()}));
  write_text(folder / std::string(kExitBackupName), "the data at the last close");

  // The failing restore comes first, while the exit backup still has its usual name. The rollback
  // launches the listener again, so the second restore also finds a running server to stop.
  make_backup({{"../escape.txt", "x"}});
  ASSERT_TRUE(std::holds_alternative<std::string>(restore_backup(host(), qbk())));
  EXPECT_TRUE(fs::exists(folder / std::string(kExitBackupName)));

  make_backup();
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(outcome)) << std::get<std::string>(outcome);
  const auto reply = restore_result_json(std::get<RestoreResult>(outcome));
  const fs::path kept = reply["kept_backup"].get<std::string>();
  EXPECT_EQ(kept.parent_path(), folder);
  EXPECT_TRUE(kept.filename().string().starts_with("quenzo-autobackup-before-restore-"));
  EXPECT_EQ(read_text(kept), "the data at the last close");
  // The backup was moved, not copied: its usual name is free for the next exit backup.
  EXPECT_FALSE(fs::exists(folder / std::string(kExitBackupName)));
}

// An entry that points outside its folder fails the unpack after the live data was set aside. The
// test checks that data, files and settings are as before and that the server was launched again.
TEST_F(Restore, AnEscapingEntryRollsBack) {
  make_backup({{"../escape.txt", "x"}});
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  // The check covers the start of the message: a code, the result for the user and the failed
  // stage. The detail after the last colon is left open.
  EXPECT_EQ(
      std::get<std::string>(outcome).rfind("restore_rolled_back: Restore failed and your data was "
                                           "rolled back: Could not unpack the database: ",
                                           0),
      0u)
      << std::get<std::string>(outcome);
  EXPECT_EQ(steps(), (std::vector<std::string>{"validating", "safety_snapshot", "stopping",
                                               "restoring_database"}));
  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"live order"});
  EXPECT_EQ(read_text(pb_data() / "storage/c/live.png"), "live");
  // Seen from pb_data, "../escape.txt" would land here, directly in the data root.
  EXPECT_FALSE(fs::exists(root() / "escape.txt"));
  EXPECT_FALSE(fs::exists(root() / "quenzo_settings.db.pending"));
  EXPECT_EQ(db_names(root() / "quenzo_settings.db"), std::vector<std::string>{"live printer"});
  EXPECT_EQ(launches_, 1);
}

// Validation comes before the snapshot and the stop, so a file that is no backup costs neither a
// server stop nor a snapshot folder.
TEST_F(Restore, AFailedValidationChangesNothing) {
  write_text(qbk(), "not a backup");
  auto outcome = restore_backup(host(), qbk());
  EXPECT_EQ(std::get<std::string>(outcome), "This file is not a valid backup.");
  EXPECT_EQ(steps(), std::vector<std::string>{"validating"});
  EXPECT_EQ(stops_, 0);
  EXPECT_FALSE(pre_restore_snapshot_exists());
}

// Live files must not be moved while a server may still write to them, so an open port after the
// stop ends the restore. By then the snapshot was taken and a stop was asked for, which is why one
// launch is still expected.
TEST_F(Restore, AServerThatKeepsRunningAbortsBeforeReplacing) {
  make_backup();
  server_survives_stop_ = true;
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_NE(std::get<std::string>(outcome).find("still running"), std::string::npos);
  EXPECT_EQ(steps(), (std::vector<std::string>{"validating", "safety_snapshot", "stopping"}));
  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"live order"});
  EXPECT_EQ(launches_, 1);
}

// The data is already in place when the server fails to come back, so the outcome is a success
// with a warning and not a rollback. A backup without settings must not leave a pending file
// either.
TEST_F(Restore, WarnsWhenTheServerDoesNotComeBackAndSkipsAbsentSettings) {
  make_backup({}, /*with_settings=*/false);
  server_comes_back_ = false;
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(outcome)) << std::get<std::string>(outcome);
  EXPECT_EQ(std::get<RestoreResult>(outcome).warnings,
            std::vector<std::string>{
                "The database did not report ready in time. Please restart the application."});
  EXPECT_FALSE(fs::exists(root() / "quenzo_settings.db.pending"));
}

TEST_F(Restore, ASecondOperationIsRefusedWhileOneRuns) {
  make_backup();
  // The lock is held until the end of the test, so the restore finds it taken. No event is
  // expected, not even "validating", because the lock is tried first.
  const auto held = try_operation_lock();
  ASSERT_TRUE(held.owns_lock());
  auto outcome = restore_backup(host(), qbk());
  EXPECT_EQ(std::get<std::string>(outcome), kBusyText);
  EXPECT_TRUE(events_.empty());
}

// With no live folder at the start there is nothing to put back, so undoing the restore means that
// the partly unpacked folder has to go as well.
TEST_F(Restore, WithoutDataFolderAFailedUnpackLeavesNone) {
  fs::remove_all(pb_data());
  make_backup({{"/abs.txt", "x"}});
  auto outcome = restore_backup(host(), qbk());
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_FALSE(fs::exists(pb_data()));
}

TEST_F(Restore, ARefusedGrantStopsEverythingBeforeTheFirstStage) {
  make_backup();
  auto h = host();
  h.authorize = [] { return std::optional<std::string>("not granted"); };
  // Counts into launches_ too, so the zero below covers both a launch and a report that the server
  // is back.
  h.on_server_back = [this](bool) { ++launches_; };
  EXPECT_EQ(std::get<std::string>(restore_backup(h, qbk())), "not granted");
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(stops_, 0);
  EXPECT_EQ(launches_, 0);
  EXPECT_FALSE(pre_restore_snapshot_exists());
}

TEST_F(Restore, TellsWhichDataTheServerCameBackWith) {
  const struct {
    const char* name;
    std::vector<testing::ZipEntry> extra;
    bool corrupt;
    bool survives_stop;
    // The expected calls in full: one value per case means the host is told exactly once, also
    // when validation failed and the server was never stopped.
    std::vector<bool> told;
  } cases[] = {
      {"restored", {}, false, false, {true}},
      {"validation failed", {}, true, false, {false}},
      {"rolled back", {{"../escape.txt", "x"}}, false, false, {false}},
      {"server kept running", {}, false, true, {false}},
  };
  for (const auto& c : cases) {
    make_backup(c.extra);
    // Overwrites the backup just built, so this case fails at validation.
    if (c.corrupt) write_text(qbk(), "not a backup");
    server_survives_stop_ = c.survives_stop;
    // Each case needs an open port at its start, so a listener is opened here if the case before
    // left none.
    if (!server_) server_ = std::make_unique<quenzo::testing::LoopbackListener>(port_);
    std::vector<bool> told;
    auto h = host();
    // An empty optional grants the restore; text in it would refuse, as in the test above.
    h.authorize = [] { return std::optional<std::string>(); };
    h.on_server_back = [&told](bool restored) { told.push_back(restored); };
    restore_backup(h, qbk());
    EXPECT_EQ(told, c.told) << c.name;
  }
}

bool has_old_folder(const fs::path& root) {
  std::error_code ec;
  // A root that cannot be listed counts as having no set-aside folder.
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (entry.path().filename().string().rfind("pb_data.old_", 0) == 0) return true;
  }
  return false;
}

// Moves the set-aside live folder out of `root` to `to`, so a rollback cannot find it.
void move_old_folder(const fs::path& root, const fs::path& to) {
  // Expects a single match: a second rename onto the same target, by then a filled folder, would
  // throw.
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path().filename().string().rfind("pb_data.old_", 0) == 0)
      fs::rename(entry.path(), to);
  }
}

void add_name(const fs::path& db_file, const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_open(db_file.c_str(), &db);
  // The name goes into the SQL text as it is, so it must not contain a single quote.
  sqlite3_exec(db, ("INSERT INTO items VALUES('" + name + "')").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The late order is missing from the snapshot and present in the live folder that was set aside.
// Finding both orders afterwards proves that the rollback used the set-aside folder; putting the
// snapshot back would lose the sale.
TEST_F(Restore, ASaleMadeAfterTheSnapshotSurvivesAFailedUnpack) {
  make_backup({{"../escape.txt", "x"}});
  auto h = host();
  // The data server still runs while the snapshot is taken: a waiter rings up one more sale.
  h.at_point = [this](std::string_view point) {
    if (point == "snapshot") add_name(pb_data() / "data.db", "late order");
  };
  auto outcome = restore_backup(h, qbk());
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_EQ(std::get<std::string>(outcome).rfind(
                "restore_rolled_back: Restore failed and your data was rolled back: ", 0),
            0u);
  EXPECT_EQ(db_names(pb_data() / "data.db"),
            (std::vector<std::string>{"live order", "late order"}));
  // A rollback that succeeded has nothing left for the next start, so the journal, the set-aside
  // folder and the temp files are all gone.
  EXPECT_FALSE(fs::exists(root() / std::string(kRestoreJournalName)));
  EXPECT_FALSE(has_old_folder(root()));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
}

// Both ways back are blocked here. The answer must not claim a rollback, the server must not be
// launched without its data, and the journal must stay so that the next start knows the restore is
// unfinished.
TEST_F(Restore, ARollbackThatCannotPutTheDataBackSaysSoAndKeepsTheServerStopped) {
  make_backup({{"../escape.txt", "x"}});
  auto h = host();
  // The set-aside folder cannot be moved back, and the snapshot's database is damaged.
  h.at_point = [this](std::string_view point) {
    if (point != "moved_aside") return;
    move_old_folder(root(), dir_.path() / "elsewhere");
    for (const auto& entry : fs::directory_iterator(root() / "backups"))
      write_text(entry.path() / "pb_data" / "data.db", std::string("SQLite format 3\0junk", 20));
  };
  auto outcome = restore_backup(h, qbk());
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  const auto& text = std::get<std::string>(outcome);
  EXPECT_EQ(text.find("rolled back"), std::string::npos) << text;
  EXPECT_NE(text.find("could not be put back"), std::string::npos) << text;
  EXPECT_EQ(launches_, 0);
  EXPECT_TRUE(fs::exists(root() / std::string(kRestoreJournalName)));
}

// Differs from the test above in that the snapshot is sound. It is then good enough to launch the
// server on, but the user must be told, since changes made after the snapshot are not in it.
TEST_F(Restore, WithoutTheSetAsideFolderTheSnapshotIsPutBackAndTheAnswerSaysSo) {
  make_backup({{"../escape.txt", "x"}});
  auto h = host();
  h.at_point = [this](std::string_view point) {
    if (point != "moved_aside") return;
    move_old_folder(root(), dir_.path() / "elsewhere");
  };
  auto outcome = restore_backup(h, qbk());
  const auto& text = std::get<std::string>(outcome);
  EXPECT_NE(text.find("safety snapshot taken when the restore began was put in place"),
            std::string::npos)
      << text;
  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"live order"});
  EXPECT_EQ(launches_, 1);
  EXPECT_FALSE(fs::exists(root() / std::string(kRestoreJournalName)));
}

// The host killed at each point of a restore, then started: the data is whole again (the live
// data, or the backup's once it was complete), no journal or set-aside folder is left, and the
// backup screen hears what happened.
TEST_F(Restore, AHostKilledAtAnyPointIsRepairedAtTheNextStart) {
  // "replaced" is the dividing point. At "unpacked" the backup's data is already on disk, yet
  // recovery returns to "live order"; at "replaced" it goes forward and keeps "archived order".
  const struct {
    const char* point;
    std::vector<std::string> data;
    const char* outcome;
  } cases[] = {
      {"snapshot", {"live order"}, "rolled_back"},    {"stopped", {"live order"}, "rolled_back"},
      {"moved_aside", {"live order"}, "rolled_back"}, {"unpacked", {"live order"}, "rolled_back"},
      {"replaced", {"archived order"}, "completed"},
  };
  // No server here: a forked child shares the listening socket, so its stop would never show.
  server_.reset();
  server_comes_back_ = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    make_backup();
    const std::string point = c.point;
    kill_restore_at(point);
    EXPECT_TRUE(fs::exists(root() / std::string(kRestoreJournalName)));

    // Run in the parent on the files the killed child left, as the next start would. True means
    // there was something to repair; the same call further down returns false because the journal
    // is gone.
    EXPECT_TRUE(recover_interrupted_restore(root()));
    EXPECT_EQ(db_names(pb_data() / "data.db"), c.data);
    EXPECT_FALSE(fs::exists(root() / std::string(kRestoreJournalName)));
    EXPECT_FALSE(has_old_folder(root()));
    // Staged settings belong to the backup, so they may survive only together with its data. After
    // a rollback a pending file would pair live data with foreign settings.
    EXPECT_EQ(fs::exists(root() / "quenzo_settings.db.pending"), point == "replaced");
    // Taking the note also removes it, so the second take is null and the message is shown once.
    EXPECT_EQ(take_restore_recovery(root()).value("outcome", ""), c.outcome);
    EXPECT_TRUE(take_restore_recovery(root()).is_null());
    EXPECT_FALSE(recover_interrupted_restore(root()));
    // Checked in the first case only, where no earlier case can have left a snapshot folder
    // behind.
    if (point == "snapshot") {
      EXPECT_FALSE(pre_restore_snapshot_exists());
    }
    // Back to the live data for the next case.
    fs::remove_all(pb_data());
    fs::remove(root() / "quenzo_settings.db.pending");
    make_db(pb_data() / "data.db", {"live order"});
  }
}

// Returns the first folder whose name starts with the prefix, or an empty path when there is none.
// Directory order is unspecified, so callers should expect one match at most.
fs::path folder_named(const fs::path& root, std::string_view prefix) {
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path().filename().string().starts_with(prefix)) return entry.path();
  }
  return {};
}

// A recovery that cannot put the data set aside back deletes no folder, keeps its journal (no
// data server starts) and says which folder holds what; the next start finishes it.
TEST_F(Restore, ARecoveryThatCannotMoveAFolderDeletesNothingAndTheNextStartFinishes) {
  // In the first two cases pb_data is absent after the failed start, because the old folder could
  // not return to that name. In the second, the unpacked backup was first moved to a partial
  // folder. In the third, pb_data itself could not be moved, so the backup still sits there.
  const struct {
    const char* point;
    const char* failing;   // the folders whose rename fails at the first start
    bool backup_in_place;  // pb_data still holds the partly restored backup after that start
  } cases[] = {
      {"moved_aside", "pb_data.old_", false},
      {"unpacked", "pb_data.old_", false},
      {"unpacked", "pb_data", true},
  };
  server_.reset();
  server_comes_back_ = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.point) + ", " + c.failing);
    make_backup();
    const std::string point = c.point;
    kill_restore_at(point);

    test_hooks::fail_folder_renames(c.failing);
    EXPECT_TRUE(recover_interrupted_restore(root()));
    // The hook is not tied to the fixture, so it is cleared by hand; the second recovery below
    // depends on renames working again.
    test_hooks::fail_folder_renames("");
    EXPECT_TRUE(restore_unfinished(root()));
    const fs::path old = folder_named(root(), "pb_data.old_");
    ASSERT_FALSE(old.empty());
    // The point of the test: whichever rename failed, the live data still exists in full under its
    // set-aside name.
    EXPECT_EQ(db_names(old / "data.db"), std::vector<std::string>{"live order"});
    EXPECT_EQ(fs::exists(pb_data()), c.backup_in_place);
    const fs::path partial = folder_named(root(), "pb_data.partial_");
    if (point == "unpacked") {
      const fs::path backup = c.backup_in_place ? pb_data() : partial;
      EXPECT_EQ(db_names(backup / "data.db"), std::vector<std::string>{"archived order"});
    }
    const auto note = take_restore_recovery(root());
    EXPECT_EQ(note.value("outcome", ""), "failed");
    const std::string message = note.value("message", "");
    EXPECT_NE(message.find(old.string() + " holds the data as it was before the restore"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Nothing was deleted and the data server was not started"),
              std::string::npos)
        << message;

    // The second start has the same journal and working renames. It moves the old folder back,
    // removes the partial one and now reports "rolled_back".
    EXPECT_TRUE(recover_interrupted_restore(root()));
    EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"live order"});
    EXPECT_FALSE(restore_unfinished(root()));
    EXPECT_FALSE(has_old_folder(root()));
    EXPECT_TRUE(folder_named(root(), "pb_data.partial_").empty());
    EXPECT_EQ(take_restore_recovery(root()).value("outcome", ""), "rolled_back");
  }
}

TEST_F(Restore, AFullDiskStopsTheRestoreAndLeavesNothingBehind) {
  make_backup();
  {
    SCOPED_TRACE("too little free space for the snapshot");
    // 1 << 20 is 1,048,576 bytes. The room is checked before the snapshot is written, so neither a
    // snapshot folder nor a server stop is expected.
    test_hooks::pretend_free_bytes(1 << 20);
    auto outcome = restore_backup(host(), qbk());
    // Cleared at once, because the blocks below need the real figure to get past this check.
    test_hooks::pretend_free_bytes(std::nullopt);
    EXPECT_EQ(
        std::get<std::string>(outcome).rfind(
            "restore_no_room: Safety snapshot failed \xE2\x80\x94 restore aborted: Not enough free "
            "disk space",
            0),
        0u)
        << std::get<std::string>(outcome);
    EXPECT_EQ(stops_, 0);
    EXPECT_FALSE(pre_restore_snapshot_exists());
  }
  server_.reset();
  server_comes_back_ = false;
  // The next two restores run in child processes, whose memory is lost to the parent, so the
  // outcome text travels through this file.
  const fs::path answer = dir_.path() / "answer.txt";
  {
    SCOPED_TRACE("the disk fills while the snapshot is written");
    // The size limit is set inside the child and ends with it. Were it set in the parent, it would
    // also hit the later blocks. The answer is short enough to be written under the limit.
    auto h = host();
    EXPECT_EXIT(
        {
          limit_file_size(6000);
          auto outcome = restore_backup(h, qbk());
          write_text(answer, std::get<std::string>(outcome));
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(answer).rfind("restore_snapshot_failed: Safety snapshot failed", 0), 0u)
        << read_text(answer);
    EXPECT_FALSE(pre_restore_snapshot_exists());
  }
  {
    SCOPED_TRACE("the disk fills while the backup is unpacked");
    // 200 KiB of generated bytes that barely compress, so the packed entry stays large as well.
    // The seed is fixed, which makes the bytes the same on every run, and the unsigned arithmetic
    // wraps by definition.
    std::string big(200 * 1024, '\0');
    unsigned state = 7;
    for (auto& c : big) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    make_backup({{"storage/c/big.bin", big}});
    auto h = host();
    h.at_point = [](std::string_view point) {
      // The limit starts after the snapshot, so that one succeeds. The 204,800-byte file then
      // exceeds the 65,536 bytes allowed, and the failure falls into the unpacking.
      if (point == "stopped") limit_file_size(64 * 1024);
    };
    EXPECT_EXIT(
        {
          auto outcome = restore_backup(h, qbk());
          write_text(answer, std::get<std::string>(outcome));
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(answer).rfind(
                  "restore_rolled_back: Restore failed and your data was rolled back: ", 0),
              0u)
        << read_text(answer);
    EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
  }
  // Whatever failed, the live data is whole, nothing is left half-written, and it takes sales.
  EXPECT_FALSE(fs::exists(root() / std::string(kRestoreJournalName)));
  EXPECT_FALSE(has_old_folder(root()));
  // Writing one more row shows that the database is not just readable but still accepts changes
  // after the three failures.
  add_name(pb_data() / "data.db", "next order");
  EXPECT_EQ(db_names(pb_data() / "data.db"),
            (std::vector<std::string>{"live order", "next order"}));
  EXPECT_EQ(read_text(pb_data() / "storage/c/live.png"), "live");
}

TEST_F(Restore, TheSnapshotLeavesTheServersOwnArchivesOut) {
  // This backups folder lies inside pb_data and belongs to the server; the one listed below lies
  // in the data root and holds the safety snapshots.
  write_text(pb_data() / "backups" / "pb_backup_1.zip", std::string(4096, 'z'));
  make_backup();
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(restore_backup(host(), qbk())));
  for (const auto& entry : fs::directory_iterator(root() / "backups")) {
    EXPECT_TRUE(fs::exists(entry.path() / "pb_data" / "data.db"));
    EXPECT_FALSE(fs::exists(entry.path() / "pb_data" / "backups"));
  }
}

TEST_F(Restore, ABombArchiveIsRefusedBeforeItFillsTheDisk) {
  // 50 MB of zeros packs into a few dozen KB; the disk has room for far less.
  make_backup({{"storage/c/bomb.bin", std::string(50 << 20, '\0')}});
  // 104,857,600 bytes, twice the unpacked size of 52,428,800. The figure must let the snapshot
  // pass, which 1 MiB in the full-disk test does not, and the entry is still expected to be
  // refused well before the free space is used up.
  test_hooks::pretend_free_bytes(100 << 20);
  auto outcome = restore_backup(host(), qbk());
  test_hooks::pretend_free_bytes(std::nullopt);
  const auto& text = std::get<std::string>(outcome);
  EXPECT_EQ(
      text.rfind(
          "restore_rolled_back: Restore failed and your data was rolled back: Could not unpack the "
          "database: ",
          0),
      0u)
      << text;
  EXPECT_NE(text.find(kOversizeText), std::string::npos) << text;
  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"live order"});
  EXPECT_FALSE(fs::exists(pb_data() / "storage/c/bomb.bin"));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
}

TEST_F(Restore, TheFileCheckedIsTheFileRestored) {
  make_backup();
  // The good backup is put aside as a copy, because the next make_backup writes to the same path.
  // The two renames then hide the other file and bring the good one back for the checks.
  const fs::path checked = dir_.path() / "checked.qbk";
  fs::copy_file(qbk(), checked);
  // Another file put in place of the checked one once the checks have passed.
  make_backup({{"storage/c/planted.png", "planted"}});
  fs::rename(qbk(), dir_.path() / "planted.qbk");
  fs::rename(checked, qbk());
  auto h = host();
  h.at_point = [this](std::string_view point) {
    // The rename replaces the file under the path the restore was given. A restore that opened
    // that path again after the checks would get the planted file.
    if (point == "snapshot") fs::rename(dir_.path() / "planted.qbk", qbk());
  };
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(restore_backup(h, qbk())));
  EXPECT_EQ(db_names(pb_data() / "data.db"), std::vector<std::string>{"archived order"});
  // Both backups hold "archived order", so this picture is the only thing that tells them apart.
  EXPECT_FALSE(fs::exists(pb_data() / "storage/c/planted.png"));
}

TEST(ApplyPendingSettings, KeepsTheLiveDatabaseWhenThePendingOneIsDamaged) {
  TempDir dir;
  make_db(dir.path() / "quenzo_settings.db", {"live"});
  write_text(dir.path() / "quenzo_settings.db.pending", "SQLite format 3\0garbage garbage");
  {
    quenzo::testing::LogCapture log;
    apply_pending_settings(dir.path());
    // The first call must have removed the damaged file, or this one would log the same complaint
    // and the count below would be 2.
    apply_pending_settings(dir.path());  // the next start finds nothing to complain about
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return line.find("settings database is damaged") != std::string::npos;
                            }),
              1);
  }
  EXPECT_EQ(db_names(dir.path() / "quenzo_settings.db"), std::vector<std::string>{"live"});
  EXPECT_FALSE(fs::exists(dir.path() / "quenzo_settings.db.pending"));

  // Without a live database the pending one simply becomes it; its companions never linger.
  TempDir fresh;
  make_db(fresh.path() / "staged.db", {"staged"});
  fs::rename(fresh.path() / "staged.db", fresh.path() / "quenzo_settings.db.pending");
  // A write-ahead log left from another database must not be read together with the new one, so it
  // has to go before the staged file is used.
  write_text(fresh.path() / "quenzo_settings.db-wal", "stale");
  apply_pending_settings(fresh.path());
  EXPECT_FALSE(fs::exists(fresh.path() / "quenzo_settings.db-wal"));
  EXPECT_EQ(db_names(fresh.path() / "quenzo_settings.db"), std::vector<std::string>{"staged"});
  apply_pending_settings(fresh.path());  // nothing pending: nothing happens
  EXPECT_EQ(db_names(fresh.path() / "quenzo_settings.db"), std::vector<std::string>{"staged"});
}

// A rename that fails (the file held open elsewhere) still puts the restored settings in use:
// copied over the live database, the pending file then gone.
TEST(ApplyPendingSettings, CopiesThePendingDatabaseWhenTheRenameFails) {
  TempDir dir;
  make_db(dir.path() / "quenzo_settings.db", {"live"});
  make_db(dir.path() / "staged.db", {"restored", "printer"});
  fs::rename(dir.path() / "staged.db", dir.path() / "quenzo_settings.db.pending");
  // Makes the rename fail until it is switched off below; the hook is not bound to this test, so
  // it must not stay on.
  test_hooks::fail_pending_rename(true);
  apply_pending_settings(dir.path());
  test_hooks::fail_pending_rename(false);
  EXPECT_EQ(db_names(dir.path() / "quenzo_settings.db"),
            (std::vector<std::string>{"restored", "printer"}));
  EXPECT_FALSE(fs::exists(dir.path() / "quenzo_settings.db.pending"));
}

TEST(CopyDirRecursive, SnapshotsDatabasesAndLeavesJournalsOut) {
  TempDir dir;
  const fs::path source = dir.path() / "pb_data";
  make_db(source / "data.db", {"a", "b"});
  // A reader holding the WAL open keeps it beside the database during the copy.
  sqlite3* open_db = nullptr;
  sqlite3_open((source / "data.db").c_str(), &open_db);
  // This row is in the write-ahead log while the connection stays open. Copying data.db alone as
  // plain bytes could miss it, so finding "c" in the copy shows that the log was taken into
  // account.
  sqlite3_exec(open_db, "INSERT INTO items VALUES('c')", nullptr, nullptr, nullptr);
  ASSERT_TRUE(fs::exists(source / "data.db-wal"));
  write_text(source / "storage" / "x" / "f.bin", "bytes");
  fs::create_symlink("/etc/hostname", source / "link");

  ASSERT_FALSE(copy_dir_recursive(source, dir.path() / "copy"));
  // Closed after the copy on purpose: when the last connection closes, SQLite normally folds the
  // log into the database and deletes it, and the case under test would be gone.
  sqlite3_close(open_db);
  EXPECT_EQ(db_names(dir.path() / "copy" / "data.db"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "data.db-wal"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy" / "data.db-shm"));
  EXPECT_EQ(read_text(dir.path() / "copy" / "storage" / "x" / "f.bin"), "bytes");
  // symlink_status looks at the link itself. A plain exists would follow it and could give false
  // just because the target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "copy" / "link")));
  // A true result carries an error: a source that does not exist is reported, not treated as an
  // empty folder.
  EXPECT_TRUE(copy_dir_recursive(dir.path() / "missing", dir.path() / "copy2"));
}

}  // namespace
}  // namespace quenzo::backup
