#include "src/backup/auto_backup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

#include "src/backup/disk_room.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/review_state.h"
#include "src/backup/stand_in_server.h"
#include "src/backup/test_support.h"
#include "src/core/host_text.h"
#include "src/data_server/launcher.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::limit_file_size;
using testing::read_text;
using testing::StandInServer;
using testing::TempDir;
using testing::write_text;

// One field of the wrong type discards the whole file, while a missing field takes its default
// alone: {"enabled":"no","folder":"/x"} answers true and an empty folder, but {"enabled":false}
// keeps its false. Spaces round the folder are kept as written.
TEST(AutoBackupConfig, ReadsDefaultsForAnythingButTheRightShape) {
  TempDir dir;
  const struct {
    const char* text;  // nullptr: no file
    bool enabled;
    const char* folder;
  } cases[] = {
      {nullptr, true, ""},
      {"not json", true, ""},
      {"[]", true, ""},
      {R"({"enabled":"no","folder":"/x"})", true, ""},
      {R"({"enabled":false})", false, ""},
      {R"({"folder":"  /b  ","other":1})", true, "  /b  "},
      {R"({"enabled":false,"folder":"/c"})", false, "/c"},
  };
  for (const auto& c : cases) {
    fs::remove(dir.path() / "auto_backup.json");
    if (c.text) write_text(dir.path() / "auto_backup.json", c.text);
    const auto config = read_auto_backup_config(dir.path());
    EXPECT_EQ(config.enabled, c.enabled) << (c.text ? c.text : "no file");
    EXPECT_EQ(config.folder, c.folder) << (c.text ? c.text : "no file");
  }
  ASSERT_FALSE(write_auto_backup_config(dir.path(), {false, " /d "}));
  EXPECT_EQ(read_text(dir.path() / "auto_backup.json"),
            "{\n  \"enabled\": false,\n  \"folder\": \" /d \"\n}");
  const auto error = write_auto_backup_config(dir.path() / "missing", {true, ""});
  ASSERT_TRUE(error);
  // rfind with position 0 can match at the start alone, so this is a prefix test; the system's own
  // words after it are left open.
  EXPECT_EQ(error->rfind("write auto_backup: ", 0), 0u);
}

// A failed or skipped exit backup and the recovery's note stay until they are seen, each with
// the reason's code for the owner's language.
TEST(BackupNotices, StayUntilSeen) {
  TempDir dir;
  EXPECT_EQ(backup_notices(dir.path()).dump(), R"({"auto_backup":null,"restore_recovery":null})");
  const struct {
    const char* status;
    std::string error;
    const char* code;
  } cases[] = {
      {"error",
       "Not enough free disk space for the backup file: about 61 KB are needed (55 KB for it and "
       "a margin of 6 KB) and 40 KB are free.",
       "no_room"},
      {"error", std::string(kNoBackupFolderText), "no_backup_folder"},
      {"error", "PocketBase is not responding.", "data_server_down"},
      {"error", "backup prepare returned HTTP 500 Internal Server Error", "failed"},
      // A text that carries its own code is read by its English.
      {"error", "backup_no_folder: " + std::string(kNoBackupFolderText), "no_backup_folder"},
      {"error", "Restore failed: pb_data.old_1 holds the data", "failed"},
      {"skipped_no_folder", "", ""},
  };
  for (const auto& c : cases) {
    write_auto_backup_result(dir.path(), c.status, c.error, "");
    // Looking twice shows that backup_notices leaves the file in place, unlike
    // take_auto_backup_result, which deletes it.
    for (int look = 0; look < 2; ++look) {
      const auto notices = backup_notices(dir.path());
      EXPECT_EQ(notices["auto_backup"]["status"], c.status) << c.error;
      EXPECT_EQ(notices["auto_backup"]["error"], c.error);
      EXPECT_EQ(notices["auto_backup"]["code"], c.code) << c.error;
    }
  }
  write_text(dir.path() / "restore_recovery.json",
             R"({"outcome":"failed","message":"pb_data.old_1 holds the data"})");
  EXPECT_EQ(backup_notices(dir.path())["restore_recovery"].dump(),
            R"({"outcome":"failed","message":"pb_data.old_1 holds the data"})");
  forget_backup_notices(dir.path());
  EXPECT_EQ(backup_notices(dir.path()).dump(), R"({"auto_backup":null,"restore_recovery":null})");

  // A backup that went well is nothing to tell.
  write_auto_backup_result(dir.path(), "ok", "", "quenzo-autobackup.qbk");
  EXPECT_TRUE(backup_notices(dir.path())["auto_backup"].is_null());
}

TEST(AutoBackupResult, IsTakenOnceAndADamagedFileDoesNotComeBack) {
  TempDir dir;
  write_auto_backup_result(dir.path(), "error", "PocketBase is not responding.", "");
  EXPECT_EQ(read_text(dir.path() / "auto_backup_last.json"),
            "{\n  \"status\": \"error\",\n  \"error\": \"PocketBase is not responding.\",\n"
            "  \"file\": \"\"\n}");
  EXPECT_EQ(take_auto_backup_result(dir.path()).dump(),
            R"({"status":"error","error":"PocketBase is not responding.","file":""})");
  EXPECT_TRUE(take_auto_backup_result(dir.path()).is_null());

  // Valid JSON without a status counts as damaged too. It answers null, and the file must go all
  // the same, or the same damage would be read again at the next take.
  write_text(dir.path() / "auto_backup_last.json", R"({"error":"no status"})");
  EXPECT_TRUE(take_auto_backup_result(dir.path()).is_null());
  EXPECT_FALSE(fs::exists(dir.path() / "auto_backup_last.json"));
}

// ----- the exit flow ------------------------------------------------------------------------

struct FlowRecord {
  std::vector<std::string> calls;
  std::optional<fs::path> picked;
  std::string folder_backed_up;
};

// The callbacks hold record by reference, so it must outlive the flow, and picked is read when the
// picker is called, not when the flow is built. server is copied because the parameter is gone by
// the time is_server runs.
ExitFlow recording_flow(const fs::path& root, bool server, FlowRecord& record) {
  ExitFlow flow;
  flow.is_server = [server] { return server; };
  flow.data_root = root;
  flow.pick_folder = [&record] {
    record.calls.push_back("pick");
    return record.picked;
  };
  flow.hide_window = [&record] { record.calls.push_back("hide"); };
  flow.exit_app = [&record] { record.calls.push_back("exit"); };
  flow.back_up = [&record](const std::string& folder) {
    record.calls.push_back("backup");
    record.folder_backed_up = folder;
  };
  return flow;
}

// A folder of blanks counts as unset and leads to the picker, yet a real path goes to back_up with
// its spaces untouched: "   " gives pick, hide, backup, exit, and " /b " gives hide, backup, exit.
// The window is hidden only once a folder is known, and a cancelled picker still ends in exit.
TEST(ExitFlow, TakesTheRoadItsRoleAndSettingsSay) {
  using Calls = std::vector<std::string>;
  const struct {
    const char* name;
    bool server;
    const char* config;  // nullptr: no auto_backup.json
    std::optional<fs::path> picked;
    Calls calls;
    std::string folder;
    const char* outcome_status;  // nullptr: no outcome written by the flow
  } cases[] = {
      {"client", false, R"({"enabled":true,"folder":"/b"})", {}, {"exit"}, "", nullptr},
      {"disabled", true, R"({"enabled":false,"folder":"/b"})", {}, {"exit"}, "", nullptr},
      {"folder set",
       true,
       R"({"enabled":true,"folder":" /b "})",
       {},
       {"hide", "backup", "exit"},
       " /b ",
       nullptr},
      {"no file, picker cancelled",
       true,
       nullptr,
       std::nullopt,
       {"pick", "exit"},
       "",
       "skipped_no_folder"},
      {"blank folder, folder picked",
       true,
       R"({"enabled":true,"folder":"   "})",
       fs::path("/picked"),
       {"pick", "hide", "backup", "exit"},
       "/picked",
       nullptr},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.config) write_text(dir.path() / "auto_backup.json", c.config);
    FlowRecord record;
    record.picked = c.picked;
    run_exit_flow(recording_flow(dir.path(), c.server, record));
    EXPECT_EQ(record.calls, c.calls) << c.name;
    EXPECT_EQ(record.folder_backed_up, c.folder) << c.name;
    const auto outcome = take_auto_backup_result(dir.path());
    if (c.outcome_status) {
      EXPECT_EQ(outcome.value("status", ""), c.outcome_status) << c.name;
    } else {
      EXPECT_TRUE(outcome.is_null()) << c.name;
    }
    // A picked folder is saved with the backup still enabled, so the next exit finds it and need
    // not ask.
    if (c.picked) {
      const auto saved = read_auto_backup_config(dir.path());
      EXPECT_TRUE(saved.enabled);
      EXPECT_EQ(saved.folder, c.picked->string()) << c.name;
    }
  }
}

// The same settings without a review would give hide, backup, exit. The review state cuts that to
// a plain exit and leaves no outcome, so there is no skipped backup to tell of later.
TEST(ExitFlow, SkipsTheBackupWhileAnArchivedExerciseIsUnderReview) {
  TempDir dir;
  write_text(dir.path() / "auto_backup.json", R"({"enabled":true,"folder":"/b"})");
  ASSERT_FALSE(set_review_state(dir.path(), {true, "2025", "/b/return.qbk"}));
  FlowRecord record;
  run_exit_flow(recording_flow(dir.path(), true, record));
  EXPECT_EQ(record.calls, std::vector<std::string>{"exit"});
  EXPECT_TRUE(take_auto_backup_result(dir.path()).is_null());
}

TEST(ExitBackupHook, OnlyTheFirstConfirmationProceeds) {
  // The first-call flag outlives a test within the process, so it is cleared before and after; a
  // flag left set would make both calls below do nothing.
  test_hooks::reset_exit_flag();
  TempDir dir;
  std::atomic<int> exits{0};
  auto flow = [&] {
    ExitFlow f;
    // The client road goes straight to exit_app, so the other callbacks can stay empty; calling an
    // empty std::function would throw.
    f.is_server = [] { return false; };
    f.data_root = dir.path();
    f.exit_app = [&exits] { ++exits; };
    return f;
  };
  exit_backup_hook(flow());
  exit_backup_hook(flow());
  // The hook returns before its flow has finished, so this polls for 200 times 10 ms, about 2
  // seconds, at the longest.
  for (int i = 0; i < 200 && exits == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(exits, 1);
  test_hooks::reset_exit_flag();
}

// ----- the backup against a stand-in data server -------------------------------------------

class ExitBackup : public ::testing::Test {
 protected:
  void TearDown() override { set_data_server_port_for_tests(8090); }
  // Neither folder is created here, so a test decides whether the backup folder exists. The health
  // wait is cut from 5 seconds to 1 to keep a run against a stopped server short.
  ExitBackupSettings settings() const {
    ExitBackupSettings s;
    s.data_root = dir_.path() / "data";
    s.folder = (dir_.path() / "out").string();
    s.credentials = {"pos@quenzo.host", "secret1234"};
    s.app_version = "2.0.1";
    s.health_wait_seconds = 1;
    return s;
  }
  TempDir dir_;
};

TEST_F(ExitBackup, WritesTheAutoBackupFileAndRecordsTheOutcome) {
  fs::create_directories(dir_.path() / "out");
  StandInServer server(dir_.path() / "data" / "pb_data");
  set_data_server_port_for_tests(server.port());
  run_exit_backup(settings());
  EXPECT_EQ(server.authorization, "tok-123");
  auto checked = open_and_check_archive(dir_.path() / "out" / "quenzo-autobackup.qbk");
  // The message after << is evaluated only when the assertion fails, when checked does hold the
  // string; on success std::get<std::string> would throw.
  ASSERT_TRUE(std::holds_alternative<Manifest>(checked)) << std::get<std::string>(checked);
  EXPECT_EQ(std::get<Manifest>(checked).total_records, 0);  // 12.5 is no integer
  // The total is not a sum of the counts: orders is 2 here while total_records is 0.
  EXPECT_EQ(std::get<Manifest>(checked).counts,
            nlohmann::json::parse(R"({"images":0,"orders":2})"));
  EXPECT_EQ(take_auto_backup_result(dir_.path() / "data").dump(),
            R"({"status":"ok","error":"","file":"quenzo-autobackup.qbk"})");
}

TEST_F(ExitBackup, RecordsEachFailureWithItsText) {
  const struct {
    const char* name;
    int status;
    const char* body;
    bool folder_exists;
    std::string error;
  } cases[] = {
      {"prepare refused", 404, "", true, "backup prepare returned HTTP 404 Not Found"},
      {"not json", 200, "<html>", true, "prepare parse error: "},
      {"no backup file", 200, R"({"backupFile":""})", true, "prepare did not return a backup file"},
      {"no folder", 200, R"({"backupFile":"pb_1.zip"})", false,
       "backup_folder_missing: The selected backup folder does not exist."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    StandInServer server(dir.path() / "data" / "pb_data");
    server.prepare_status = c.status;
    server.prepare_body = c.body;
    set_data_server_port_for_tests(server.port());
    auto s = settings();
    s.data_root = dir.path() / "data";
    s.folder = (dir.path() / "out").string();
    if (c.folder_exists) fs::create_directories(dir.path() / "out");
    quenzo::testing::LogCapture log;
    run_exit_backup(s);
    const auto outcome = take_auto_backup_result(s.data_root);
    EXPECT_EQ(outcome.value("status", ""), "error") << c.name;
    // The page reads the outcome by its code; the log keeps the text as the backup gave it.
    EXPECT_EQ(outcome.value("error", "").rfind(coded_text("exit_backup_failed", c.error), 0), 0u)
        << c.name << ": " << outcome.value("error", "");
    // The fallback x tells a missing key from an empty one: the key must be present and hold an
    // empty string.
    EXPECT_EQ(outcome.value("file", "x"), "") << c.name;
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("[app_lib::backup][ERROR] [auto-backup] exit backup failed: " + c.error) !=
             std::string::npos;
    })) << c.name;
  }
}

// A disk without room refuses the backup before the server writes its archive; a disk that
// fills while the file is written leaves the last good backup and no archive behind. Either
// way the disk keeps its room, and the next exit backs up again.
TEST_F(ExitBackup, AFullDiskLeavesNothingBehind) {
  const fs::path out = dir_.path() / "out";
  const fs::path server_archives = dir_.path() / "data" / "pb_data" / "backups";
  fs::create_directories(out);
  fs::create_directories(server_archives);
  StandInServer server(dir_.path() / "data" / "pb_data");
  set_data_server_port_for_tests(server.port());
  run_exit_backup(settings());
  const std::string last_good = read_text(out / "quenzo-autobackup.qbk");
  ASSERT_EQ(take_auto_backup_result(dir_.path() / "data").value("status", ""), "ok");

  // Takes the outcome and so deletes it; a second call for the same run would get null, on which
  // value throws.
  auto outcome_text = [&] {
    return take_auto_backup_result(dir_.path() / "data").value("error", "");
  };
  auto left_behind = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  };
  {
    SCOPED_TRACE("no room on the disk");
    server.authorization.clear();
    quenzo::testing::LogCapture log;
    // Pretends that 1 MiB, 1,048,576 bytes, is free; undone right after the run so that the later
    // ones see the real disk.
    test_hooks::pretend_free_bytes(1 << 20);
    run_exit_backup(settings());
    test_hooks::pretend_free_bytes(std::nullopt);
    EXPECT_EQ(
        outcome_text().rfind("backup_no_room: Not enough free disk space for the backup file", 0),
        0u);
    EXPECT_EQ(server.authorization, "");  // never asked for an archive
  }
  {
    SCOPED_TRACE("the disk fills while the file is written");
    // 262,144 bytes of rows against the limit of 65,536 set below: the write breaks off part way.
    server.archived_rows = std::string(256 * 1024, 'r');
    quenzo::testing::LogCapture log;
    // The block runs in a child process, so the size limit ends with it and the parent can go on
    // writing. The outcome crosses over as a file on disk. _exit skips destructors and exit
    // handlers, so the child does not remove the temporary folder the parent still uses.
    EXPECT_EXIT(
        {
          limit_file_size(64 * 1024);
          run_exit_backup(settings());
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto outcome = take_auto_backup_result(dir_.path() / "data");
    EXPECT_EQ(outcome.value("status", ""), "error");
    EXPECT_EQ(outcome.value("error", "").rfind("exit_backup_failed: Write error", 0), 0u)
        << outcome.dump();
    EXPECT_EQ(read_text(out / "quenzo-autobackup.qbk"), last_good);
  }
  EXPECT_EQ(left_behind(out), std::vector<std::string>{"quenzo-autobackup.qbk"});
  EXPECT_TRUE(left_behind(server_archives).empty());

  // The child's limit is gone and archived_rows is still the larger text, so this run succeeds
  // with a file unlike the first.
  run_exit_backup(settings());
  EXPECT_EQ(take_auto_backup_result(dir_.path() / "data").value("status", ""), "ok");
  EXPECT_NE(read_text(out / "quenzo-autobackup.qbk"), last_good);
  EXPECT_TRUE(left_behind(server_archives).empty());
}

TEST_F(ExitBackup, AStoppedServerIsNotResponding) {
  // Opening and closing a listener yields a port that was free a moment ago, so a connection there
  // is refused.
  quenzo::testing::LoopbackListener reserved;
  const auto port = reserved.port();
  reserved.close();
  set_data_server_port_for_tests(port);
  fs::create_directories(dir_.path() / "data");
  quenzo::testing::LogCapture log;
  // The out folder does not exist either, yet the text names the server: it is asked before the
  // folder is looked at.
  run_exit_backup(settings());
  EXPECT_EQ(take_auto_backup_result(dir_.path() / "data").value("error", ""),
            "exit_backup_failed: PocketBase is not responding.");
}

}  // namespace
}  // namespace quenzo::backup
