// Backups end to end against the real data server built beside the host: the exit backup over
// the prepare route, then restores of that file (and of a damaged one) with the server stopped
// and started again by the launch sequence.
#include <gtest/gtest.h>

#include <fstream>

#include "src/backup/auto_backup.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore.h"
#include "src/backup/test_support.h"
#include "src/cloud/rest.h"
#include "src/data_server/launcher.h"
#include "src/data_server/superuser_login.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;

// In PocketBase a null rule leaves the action to superusers, which is why the tests sign in before
// each read or write of this collection.
constexpr const char* kItemsSchema = R"({"collections": [{
  "id": "pbc_backup_items", "name": "backup_items", "type": "base",
  "listRule": null, "viewRule": null, "createRule": null, "updateRule": null, "deleteRule": null,
  "fields": [{"name": "title", "type": "text"}]}]})";

// Runs a real server per test in a temporary folder, on a port of its own. The first launch
// creates backup_items from the migration; restores stop and start the same child through
// restore_host, so a test goes on with the same port, client and credentials afterwards.
class BackupRealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body but not TearDown, so stop_pocketbase also meets a child
    // that was never launched.
    if (!fs::exists(fs::path(QZ_TEST_PROGRAM_DIR) / "pocketbase"))
      GTEST_SKIP() << "the data server is not built in " << QZ_TEST_PROGRAM_DIR;
    const fs::path migrations = dir_.path() / "resources" / "pb_migrations";
    fs::create_directories(migrations);
    std::ofstream(migrations / "0001_backup_items.json") << kItemsSchema;
    fs::create_directories(dir_.path() / "resources" / "pb_hooks");
    {
      // The block closes the listener, which frees the port for the server to take.
      quenzo::testing::LoopbackListener probe;
      port_ = probe.port();
    }
    set_data_server_port_for_tests(port_);
    context_.child = &child_;
    context_.program_dir = QZ_TEST_PROGRAM_DIR;
    context_.resource_dir = dir_.path() / "resources";
    context_.data_root = dir_.path() / "root";
    context_.credentials = {"pos@quenzo.host", "Xy7pQ2mK9z"};
    fs::create_directories(dir_.path() / "out");
    fs::create_directories(dir_.path() / "tmp");
    launch(context_);
  }
  void TearDown() override {
    stop_pocketbase(child_);
    set_data_server_port_for_tests(8090);
  }

  // A fresh sign-in each time: a restore brings back the archived tokens' secret.
  std::string token() {
    // Also bridges the restart after a restore, when the server may not answer yet.
    EXPECT_TRUE(wait_pocketbase_health(client_, 40));
    // Index 0 is the token, index 1 the failure text; a failure is reported here and answers an
    // empty token, since std::get<0> would throw.
    auto login = superuser_login(client_, context_.credentials, context_.data_root / "pb_data");
    EXPECT_EQ(login.index(), 0u) << std::get<1>(login);
    return login.index() == 0 ? std::get<0>(login) : "";
  }

  // A failed listing comes back as a single entry beginning with "error: ", so the comparison in
  // the test prints the reason. The filter matches any record, as ids are not empty, and sorting
  // makes the result independent of the server's order.
  std::vector<std::string> titles() {
    auto rows = pb_list_records(client_, token(), "backup_items", "id != ''");
    if (auto* error = std::get_if<std::string>(&rows)) return {"error: " + *error};
    std::vector<std::string> out;
    for (const auto& row : std::get<Records>(rows)) out.push_back(row.value("title", ""));
    std::sort(out.begin(), out.end());
    return out;
  }

  RestoreHost restore_host() {
    RestoreHost host;
    host.data_root = context_.data_root;
    host.temp_dir = dir_.path() / "tmp";
    host.port = port_;
    host.stop_server = [this] { stop_pocketbase(child_); };
    host.launch_server = [this] { launch(context_); };
    host.emit_progress = [this](const nlohmann::ordered_json& p) {
      steps_.push_back(p["step"].get<std::string>());
    };
    return host;
  }

  TempDir dir_;
  ChildProcess child_;
  LaunchContext context_;
  std::uint16_t port_ = 0;
  HttpClient client_ = std::get<HttpClient>(build_http_client_with_timeout(10));
  std::vector<std::string> steps_;
};

TEST_F(BackupRealServer, ExitBackupRestoresAndADamagedFileRollsBack) {
  quenzo::testing::LogCapture log;
  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", "kept"}}));

  ExitBackupSettings settings;
  settings.data_root = context_.data_root;
  settings.folder = (dir_.path() / "out").string();
  settings.credentials = context_.credentials;
  settings.app_version = "2.0.1";
  run_exit_backup(settings);
  EXPECT_EQ(take_auto_backup_result(context_.data_root).dump(),
            R"({"status":"ok","error":"","file":"quenzo-autobackup.qbk"})");
  const fs::path qbk = dir_.path() / "out" / "quenzo-autobackup.qbk";
  auto checked = open_and_check_archive(qbk);
  ASSERT_TRUE(std::holds_alternative<Manifest>(checked)) << std::get<std::string>(checked);
  const Manifest& manifest = std::get<Manifest>(checked);
  EXPECT_EQ(manifest.total_records, 1);
  EXPECT_EQ(manifest.counts["images"], 0);
  EXPECT_EQ(manifest.created_at.at(10), 'T');
  // The server's own archive was taken into the backup file.
  EXPECT_TRUE(fs::is_empty(context_.data_root / "pb_data" / "backups"));

  // Added after the backup, so it must be gone once the restore has put back the single record
  // kept.
  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", "typed later"}}));
  auto restored = restore_backup(restore_host(), qbk);
  ASSERT_TRUE(std::holds_alternative<RestoreResult>(restored)) << std::get<std::string>(restored);
  EXPECT_EQ(std::get<RestoreResult>(restored).warnings, std::vector<std::string>{});
  EXPECT_EQ(steps_.size(), 7u);
  EXPECT_EQ(titles(), std::vector<std::string>{"kept"});

  // A file whose data server archive escapes its folder: rolled back, the data as it was.
  const fs::path pb = dir_.path() / "bad_pb.zip";
  testing::make_zip(pb, {{"data.db", "x"}, {"../escape.txt", "x"}});
  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", "since"}}));
  const fs::path bad = dir_.path() / "out" / "bad.qbk";
  // The manifest is in order and pb_backup_sha256 is empty, so the file gets past the opening
  // checks and fails later, at restoring_database, once there is something to roll back.
  testing::make_zip(
      bad, {{"manifest.json",
             R"({"app":"Quenzo POS","format_version":1,"app_version":"2.0.1","pb_version":"1",)"
             R"("created_at":"2026-01-01T00:00:00Z","counts":{},"total_records":0,)"
             R"("pb_backup_sha256":"","file_name":""})"},
            {"pb_backup.zip", testing::read_text(pb), ZIP_CM_STORE}});
  // Drops the seven steps of the first restore, so back() below is the last step of this one.
  steps_.clear();
  auto failed = restore_backup(restore_host(), bad);
  ASSERT_TRUE(std::holds_alternative<std::string>(failed));
  EXPECT_EQ(std::get<std::string>(failed).rfind(
                "restore_rolled_back: Restore failed and your data was rolled back: ", 0),
            0u)
      << std::get<std::string>(failed);
  EXPECT_EQ(steps_.back(), "restoring_database");
  EXPECT_EQ(titles(), (std::vector<std::string>{"kept", "since"}));
  EXPECT_FALSE(fs::exists(context_.data_root / "escape.txt"));
}

// The disk fills while the exit backup's file is written: the server's archive goes too, so the
// data disk is as it was, the server keeps taking records, and the next exit backs up.
TEST_F(BackupRealServer, AnExitBackupOnAFullDiskLeavesNothingAndTheServerKeepsWriting) {
  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", "before"}}));
  // Enough data that no archive of it fits under the write limit below.
  std::string bulk(64 * 1024, 'a');
  unsigned state = 7;
  // The seed is fixed and unsigned arithmetic wraps, so each run gets the same text; it begins
  // with g, as 7 * 1103515245 + 12345 wraps to 3429651764, and that modulo 26 is 6. Letters this
  // mixed pack badly: at about 4.7 bits for each of 26 letters, 65,536 of them need some 38 KB,
  // well over the 16 KB limit.
  for (auto& c : bulk) c = static_cast<char>('a' + (state = state * 1103515245u + 12345u) % 26);
  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", bulk}}));
  ExitBackupSettings settings;
  settings.data_root = context_.data_root;
  settings.folder = (dir_.path() / "out").string();
  settings.credentials = context_.credentials;
  settings.app_version = "2.0.1";
  const fs::path server_archives = context_.data_root / "pb_data" / "backups";
  // The limit holds in the child process alone. The server was launched before it and can write
  // its archive in full, so it is the file in the out folder that fails.
  EXPECT_EXIT(
      {
        testing::limit_file_size(16 * 1024);
        run_exit_backup(settings);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(take_auto_backup_result(context_.data_root).value("status", ""), "error");
  EXPECT_TRUE(fs::is_empty(dir_.path() / "out"));
  // is_empty throws on a path that does not exist, so that is asked first.
  EXPECT_TRUE(!fs::exists(server_archives) || fs::is_empty(server_archives));

  ASSERT_FALSE(pb_create_record(client_, token(), "backup_items", {{"title", "after"}}));
  // Sorted by bytes: the bulk text comes last because it begins with g.
  EXPECT_EQ(titles(), (std::vector<std::string>{"after", "before", bulk}));
  run_exit_backup(settings);
  EXPECT_EQ(take_auto_backup_result(context_.data_root).value("status", ""), "ok");
  EXPECT_TRUE(fs::is_empty(server_archives));
}

}  // namespace
}  // namespace quenzo::backup
