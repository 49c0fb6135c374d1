/*
 * Calls the backup commands by name with JSON text, as a page does, against a test host whose data
 * folder holds one small server archive. Replies are checked together with what is, or is not,
 * left on disk, since a refusal must change nothing. Dialog answers are scripted in advance. The
 * restore_paths() record and the pretended free space are reached through free functions and not
 * through the fixture, so a test has to mind what it leaves there.
 */
#include "src/bridge/backup_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "src/backup/disk_room.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore_paths.h"
#include "src/backup/test_support.h"
#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;

class BackupCommands : public ::testing::Test {
 protected:
  // The dialogs are attached after the commands are registered, which works because the handlers
  // read host.dialogs at each call.
  BackupCommands() {
    register_backup_commands(t_.host);
    t_.host.dialogs = &dialogs_;
    // Plays the archive the data server would have written; finalize_args names it as backupFile.
    backup::testing::make_zip(t_.data() / "pb_data" / "backups" / "pb_1.zip",
                              {{"data.db", "rows"}});
  }

  // total is pasted in as raw JSON, so 7 becomes an integer and 12.5 a float, while an empty text
  // leaves the field out altogether. The folder is pasted without escaping, so its path must hold
  // no quote or backslash.
  std::string finalize_args(const std::string& total) const {
    return R"({"args":{"targetFolder":")" + t_.downloads().string() +
           R"(","outName":"closing","backupFile":"pb_1.zip","createdAt":"2026-03-01T10:00:00Z",)"
           R"("pbVersion":"0.22","counts":{"orders":1})" +
           (total.empty() ? "" : R"(,"totalRecords":)" + total) + "}}";
  }

  testing::TestHost t_;
  ScriptedDialogs dialogs_;
};

TEST_F(BackupCommands, FinalizeRefusesABadRecordBeforeTouchingFiles) {
  const struct {
    std::string total;
    std::string reason;
  } cases[] = {
      {"", "missing field `totalRecords`"},
      {"12.5", "invalid type: floating point `12.5`, expected i64"},
  };
  for (const auto& c : cases) {
    const Reply reply = t_.call("finalize_backup", finalize_args(c.total));
    EXPECT_FALSE(reply.ok);
    // check_finalize_args supplies only the reason; the words before it, with the argument and the
    // command, are added outside it.
    EXPECT_EQ(reply.error, "invalid args `args` for command `finalize_backup`: " + c.reason);
    // The server's archive must survive a refusal, and the target folder must stay empty.
    EXPECT_TRUE(fs::exists(t_.data() / "pb_data" / "backups" / "pb_1.zip"));
    EXPECT_TRUE(fs::is_empty(t_.downloads()));
  }
}

TEST_F(BackupCommands, FinalizeThenValidateAnswerTheManifest) {
  const Reply written = t_.call("finalize_backup", finalize_args("7"));
  ASSERT_TRUE(written.ok) << written.error;
  // outName was closing, so the extension is added while writing.
  EXPECT_EQ(written.value["file_name"], "closing.qbk");
  // The version is not among the arguments: the handler takes it from host.identity.
  EXPECT_EQ(written.value["app_version"], "2.0.1");
  EXPECT_EQ(written.value["total_records"], 7);

  const Reply checked = t_.call(
      "validate_backup", R"({"qbkPath":")" + (t_.downloads() / "closing.qbk").string() + R"("})");
  ASSERT_TRUE(checked.ok) << checked.error;
  // Comparing the whole values shows that the manifest read back from the file matches the one
  // reported on writing, field by field.
  EXPECT_EQ(checked.value, written.value);
}

// The page asks before the data server writes its archive. A disk that takes both the archive
// and the file needs the data (its server archives left out) with the settings database, and
// the file about as large as the server's newest archive with the settings, with a tenth more
// and at least 64 MiB kept free.
TEST_F(BackupCommands, CheckBackupRoomAnswersWhatTheDiskLacks) {
  backup::testing::write_text(t_.data() / "pb_data" / "data.db", std::string(3000, 'd'));
  backup::testing::write_text(t_.data() / "quenzo_settings.db", std::string(1000, 's'));
  const std::uint64_t archive = fs::file_size(t_.data() / "pb_data" / "backups" / "pb_1.zip");
  // The data counts 3000 + 1000 = 4000 bytes, without pb_1.zip although it lies under pb_data.
  // That archive's size serves as the estimate for the new file instead, with the 1000 bytes of
  // settings added.
  const std::uint64_t backup = 4000 + (archive + 1000);
  // A tenth of these few thousand bytes is far below 64 MiB, so the fixed minimum of 67108864 is
  // the margin that applies.
  const std::uint64_t needed = backup + (64ULL << 20);
  // The keys stand in alphabetical order because nlohmann::json sorts them, and the answer is
  // compared as dumped text. The leading comma is dropped by substr(1) in the cases, and the text
  // ends where the free bytes follow.
  const std::string sizes =
      R"(,"backup_bytes":)" + std::to_string(backup) + R"(,"disk":"backup_folder","free_bytes":)";
  const std::string args = R"({"targetFolder":")" + t_.downloads().string() + R"("})";
  // Exactly the needed bytes are enough and answer null; one byte less lacks exactly 1. The last
  // case has 1 MiB free, so it lacks needed minus 1048576.
  const struct {
    std::uint64_t free;
    std::string answer;
  } cases[] = {
      {needed, "null"},
      {needed - 1, "{" + sizes.substr(1) + std::to_string(needed - 1) +
                       R"(,"margin_bytes":67108864,"missing_bytes":1,"needed_bytes":)" +
                       std::to_string(needed) + "}"},
      {1 << 20, "{" + sizes.substr(1) + R"(1048576,"margin_bytes":67108864,"missing_bytes":)" +
                    std::to_string(needed - (1 << 20)) + R"(,"needed_bytes":)" +
                    std::to_string(needed) + "}"},
  };
  for (const auto& c : cases) {
    backup::test_hooks::pretend_free_bytes(c.free);
    const Reply reply = t_.call("check_backup_room", args);
    // Put back before the assertions, because a failed ASSERT_TRUE leaves the test at once and the
    // pretended figure would stay for the tests after it.
    backup::test_hooks::pretend_free_bytes(std::nullopt);
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.value.dump(), c.answer) << c.free;
  }

  // The usb folder is never created, so this takes the one path on which the command fails.
  const Reply missing = t_.call(
      "check_backup_room", R"({"targetFolder":")" + (t_.tree.root() / "usb").string() + R"("})");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, backup::kNoBackupFolderText);
  // Only a check: nothing written, the server's archive in place.
  EXPECT_TRUE(fs::is_empty(t_.downloads()));
  EXPECT_TRUE(fs::exists(t_.data() / "pb_data" / "backups" / "pb_1.zip"));
}

TEST_F(BackupCommands, RestoreRefusesAFileNoPickerOrWriterGaveBeforeAnythingElse) {
  // The file exists and has the right extension, so the refusal can only come from where the path
  // came from.
  const fs::path stray = t_.tree.root() / "stray.qbk";
  backup::testing::write_text(stray, "qbk");
  const Reply reply = t_.call("restore_backup", R"({"qbkPath":")" + stray.string() + R"("})");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, backup::kRestorePathRefusedText);
  // No safety snapshot: nothing was started.
  EXPECT_FALSE(fs::exists(t_.data() / "backups"));
}

TEST_F(BackupCommands, PickersAnswerThePathOrNull) {
  // The answers are used in the order they are queued: a cancelled dialog, a file, then a folder.
  dialogs_.answer_path(std::nullopt);
  dialogs_.answer_path(fs::path("/media/usb/evening.qbk"));
  dialogs_.answer_path(fs::path("/media/usb"));
  EXPECT_TRUE(t_.call("pick_backup_file").value.is_null());
  EXPECT_EQ(t_.call("pick_backup_file").value, "/media/usb/evening.qbk");
  EXPECT_EQ(t_.call("pick_backup_folder").value, "/media/usb");
}

TEST_F(BackupCommands, SmallRecordsGoThroughTheirFiles) {
  EXPECT_EQ(t_.call("get_auto_backup_config").value.dump(), R"({"enabled":true,"folder":""})");
  // The blanks around the name must survive the pick, the write and the read back. Picking comes
  // first, as the folder is not on record yet and would be refused.
  dialogs_.answer_path(fs::path(" /b "));
  ASSERT_EQ(t_.call("pick_backup_folder").value, " /b ");
  ASSERT_TRUE(t_.call("set_auto_backup_config", R"({"enabled":false,"folder":" /b "})").ok);
  EXPECT_EQ(t_.call("get_auto_backup_config").value.dump(), R"({"enabled":false,"folder":" /b "})");
  EXPECT_TRUE(t_.call("take_auto_backup_result").value.is_null());

  // returnQbkPath is left out, so the review cannot start.
  EXPECT_FALSE(t_.call("set_review_state", R"({"reviewing":true,"exerciseName":"2025"})").ok);
  // No file has to exist at this path; being recorded as written is enough for the command.
  backup::restore_paths().remember_written("/r.qbk");
  ASSERT_TRUE(t_.call("set_review_state",
                      R"({"reviewing":true,"exerciseName":"2025","returnQbkPath":"/r.qbk"})")
                  .ok);
  EXPECT_EQ(t_.call("get_review_state").value["exercise_name"], "2025");
  EXPECT_TRUE(t_.call("clear_review_state").value.is_null());
  EXPECT_TRUE(t_.call("get_review_state").value.is_null());

  const Reply copy = t_.call("backup_databases");
  ASSERT_TRUE(copy.ok) << copy.error;
  EXPECT_TRUE(fs::is_directory(copy.value.get<std::string>()));
}

// A page cannot make a file of its choosing the review's PIN-free return point, nor name a
// backup folder (whose files it may restore) on its own word.
TEST_F(BackupCommands, TheReturnPointAndTheBackupFolderAreTheHostsOwnRecords) {
  const fs::path planted = t_.downloads() / "planted.qbk";
  const std::string forged =
      R"({"reviewing":true,"exerciseName":"2025","returnQbkPath":")" + planted.string() + R"("})";
  Reply reply = t_.call("set_review_state", forged);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, backup::kReturnPointRefusedText);
  // The refusal comes before the write, so no review record is left behind.
  EXPECT_TRUE(t_.call("get_review_state").value.is_null());

  reply = t_.call("set_auto_backup_config",
                  R"({"enabled":true,"folder":")" + t_.downloads().string() + R"("})");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, backup::kBackupFolderRefusedText);
  EXPECT_EQ(t_.call("get_auto_backup_config").value["folder"], "");

  // A backup this host wrote is a return point; a picked folder is the backup folder, and the
  // pages may push it again unchanged after a restart.
  const Reply written = t_.call("finalize_backup", finalize_args("1"));
  ASSERT_TRUE(written.ok) << written.error;
  // Built from the target folder and the manifest's name, just as finalize_backup recorded it; a
  // path put together otherwise might not match.
  const fs::path return_point = t_.downloads() / written.value["file_name"].get<std::string>();
  EXPECT_TRUE(t_.call("set_review_state", R"({"reviewing":true,"exerciseName":"2025",)"
                                          R"("returnQbkPath":")" +
                                              return_point.string() + R"("})")
                  .ok);
  dialogs_.answer_path(t_.downloads());
  ASSERT_TRUE(t_.call("pick_backup_folder").ok);
  const std::string config = R"({"enabled":true,"folder":")" + t_.downloads().string() + R"("})";
  EXPECT_TRUE(t_.call("set_auto_backup_config", config).ok);
  // The folder now equals the stored one, so the condition is settled before picked_folder is
  // asked. That is the route a page takes after a restart, when nothing has been picked yet.
  EXPECT_TRUE(t_.call("set_auto_backup_config", config).ok);
  // An empty folder needs no pick, so the setting can be cleared at any time.
  EXPECT_TRUE(t_.call("set_auto_backup_config", R"({"enabled":false,"folder":""})").ok);
  t_.call("clear_review_state");
}

}  // namespace
}  // namespace quenzo::bridge
