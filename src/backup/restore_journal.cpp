/*
 * Records how far a restore has got and, at the next start, brings the data folder back to one
 * consistent state from that record. Recovery branches on the recorded stage: before the
 * replacement it drops the snapshot, during it the old data goes back, and after it the old folder
 * is deleted. The journal is removed after the folder work, so a crash during recovery leaves a
 * record from which the next start can repeat it. The outcome goes into a separate note file,
 * which outlives the journal until it is taken.
 */
#include "src/backup/restore_journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "src/backup/data_copy.h"
#include "src/backup/manifest.h"
#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/paths.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::backup";

constexpr std::string_view stage_word(RestoreStage stage) {
  switch (stage) {
    case RestoreStage::Snapshot:
      return "snapshot";
    case RestoreStage::Replacing:
      return "replacing";
    case RestoreStage::Replaced:
      return "replaced";
  }
  return "snapshot";
}

std::optional<RestoreStage> stage_of(std::string_view word) {
  // Compares against stage_word, so reading and writing share one spelling. A new stage has to be
  // added to this list as well, or its journal would be read as damaged.
  for (auto stage : {RestoreStage::Snapshot, RestoreStage::Replacing, RestoreStage::Replaced}) {
    if (stage_word(stage) == word) return stage;
  }
  return std::nullopt;
}

// Only names this program gives: a damaged record never steers a removal elsewhere.
bool own_name(const std::string& name, std::string_view prefix) {
  // The name must be longer than the prefix: "pb_data.old_" alone is refused, "pb_data.old_7"
  // passes, and "pb_data.old_7/../x" fails on the slash.
  return name.size() > prefix.size() && name.starts_with(prefix) &&
         name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

void sync_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  // Syncing is best effort: a path that cannot be opened is skipped and the caller is not told.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void note_recovery(const fs::path& data_root, std::string_view outcome,
                   const std::string& message) {
  if (outcome == "failed") {
    log_error(kTarget, "[restore] " + message);
  } else {
    log_warn(kTarget, "[restore] " + message);
  }
  nlohmann::ordered_json note;
  note["outcome"] = outcome;
  note["message"] = message;
  // The note only informs the user, so a failure to write it is logged and does not change the
  // result of the recovery.
  if (auto error = write_file_atomic(data_root / std::string(kRestoreRecoveryName),
                                     ordered_record_text(note))) {
    log_warn(kTarget, "[restore] could not keep the recovery note: " + *error);
  }
}

std::mutex g_fail_mutex;
std::string g_fail_prefix;

void rename_folder(const fs::path& from, const fs::path& to, std::error_code& ec) {
  {
    std::lock_guard lock(g_fail_mutex);
    // The empty prefix is tested first because every name starts with an empty string, which would
    // make all renames fail.
    if (!g_fail_prefix.empty() && from.filename().string().starts_with(g_fail_prefix)) {
      ec = std::make_error_code(std::errc::device_or_resource_busy);
      return;
    }
  }
  fs::rename(from, to, ec);
}

// pb_data.old_{stamp} -> pb_data.partial_{stamp}: found again by a later start.
std::string partial_name(const std::string& old_folder) {
  // The prefix is 12 characters long, so "pb_data.old_17" gives "pb_data.partial_17". A name
  // shorter than the prefix would make substr throw; own_name rules that out for names read from
  // the journal.
  return "pb_data.partial_" + old_folder.substr(std::string_view("pb_data.old_").size());
}

}  // namespace

void sync_folder(const fs::path& folder) { sync_path(folder, O_RDONLY | O_DIRECTORY); }

void sync_tree(const fs::path& folder) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code status_ec;
    // The link itself is examined, not its target, so a symbolic link counts as neither folder nor
    // file and nothing outside the tree is synced through it.
    const auto status = it->symlink_status(status_ec);
    if (fs::is_directory(status)) {
      sync_path(it->path(), O_RDONLY | O_DIRECTORY);
    } else if (fs::is_regular_file(status)) {
      sync_path(it->path(), O_RDONLY);
    }
  }
  // The iterator does not yield the starting folder, so its own entry list is synced here.
  sync_folder(folder);
}

std::optional<std::string> write_restore_journal(const fs::path& data_root,
                                                 const RestoreJournal& journal) {
  nlohmann::ordered_json record;
  record["stage"] = stage_word(journal.stage);
  record["old_folder"] = journal.old_folder;
  record["snapshot"] = journal.snapshot;
  record["had_data"] = journal.had_data;
  return write_file_atomic(data_root / std::string(kRestoreJournalName),
                           ordered_record_text(record));
}

std::optional<RestoreJournal> read_restore_journal(const fs::path& data_root) {
  std::ifstream in(data_root / std::string(kRestoreJournalName), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken text parses to a discarded value, which is not an object and so
  // ends as no journal.
  const auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto stage = stage_of(value.value("stage", std::string()));
  RestoreJournal journal;
  journal.old_folder = value.value("old_folder", std::string());
  journal.snapshot = value.value("snapshot", std::string());
  // A record without this field counts as having had data. Taking it as false would let recovery
  // delete pb_data when the set-aside folder is missing.
  journal.had_data = value.value("had_data", true);
  // Both names later reach rename and remove_all, so one bad name rejects the whole record.
  if (!stage || !own_name(journal.old_folder, "pb_data.old_") ||
      !own_name(journal.snapshot, "pre_restore_"))
    return std::nullopt;
  journal.stage = *stage;
  return journal;
}

void remove_restore_journal(const fs::path& data_root) {
  std::error_code ignored;
  fs::remove(data_root / std::string(kRestoreJournalName), ignored);
  // Without this sync a power cut could bring the removed journal back, and recovery would run
  // again on a finished restore.
  sync_folder(data_root);
}

bool recover_interrupted_restore(const fs::path& data_root) {
  std::error_code ec;
  if (!fs::exists(data_root / std::string(kRestoreJournalName), ec)) return false;
  const auto journal = read_restore_journal(data_root);
  if (!journal) {
    // The file stays, so restore_unfinished goes on answering true even though nothing was
    // recovered here.
    log_error(kTarget, "[restore] the restore journal is unreadable and was left in place");
    return false;
  }
  const fs::path pb_data = data_root / "pb_data";
  const fs::path old = data_root / journal->old_folder;
  const std::string pending = (data_root / std::string(kSettingsDbName)).string() + ".pending";

  switch (journal->stage) {
    case RestoreStage::Snapshot:
      fs::remove_all(data_root / "backups" / journal->snapshot, ec);
      remove_restore_journal(data_root);
      note_recovery(data_root, "rolled_back",
                    "A restore was interrupted before it changed anything; the data is as it was.");
      return true;
    case RestoreStage::Replacing:
      // While the set-aside folder exists it is the data to keep, whatever pb_data holds. If it is
      // gone but pb_data is there, either it was never moved or an earlier recovery had already
      // renamed it back.
      if (fs::exists(old, ec)) {
        if (auto error = move_set_aside_back(data_root, journal->old_folder)) {
          note_recovery(data_root, "failed",
                        "A restore was interrupted and the data as it was before it could not be "
                        "put back: " +
                            *error +
                            " Nothing was deleted and the data server was not started: restart "
                            "Quenzo to try again.");
          // Returns with the journal still in place, so the next start tries the same move again.
          return true;
        }
      } else if (!journal->had_data) {
        // There was no data before the restore, so anything in pb_data came from the backup.
        fs::remove_all(pb_data, ec);
      } else if (!fs::exists(pb_data, ec)) {
        // The set-aside folder is gone and nothing is in place: the safety snapshot is the last
        // copy there is.
        const fs::path snapshot = data_root / "backups" / journal->snapshot / "pb_data";
        // This text stands if the snapshot folder is missing; otherwise the result of the copy
        // replaces it, and an empty result means success.
        std::optional<std::string> copy_error = std::string("the safety snapshot holds no data");
        if (fs::is_directory(snapshot, ec)) copy_error = copy_dir_recursive(snapshot, pb_data);
        if (copy_error) {
          // Only the partial copy goes: the snapshot it was taken from stays.
          fs::remove_all(pb_data, ec);
          note_recovery(data_root, "failed",
                        "A restore was interrupted, the data set aside in " + journal->old_folder +
                            " is missing and the safety snapshot could not be copied back: " +
                            *copy_error + ". The data server was not started; " +
                            (data_root / "backups" / journal->snapshot).string() +
                            " holds the data as it was before the restore.");
          return true;
        }
        // The copy must be on disk before the journal goes, or a power cut could leave an
        // incomplete pb_data with no record of it.
        sync_tree(pb_data);
      }
      // Otherwise the live folder was never moved: it is still the data as it was.
      fs::remove_all(data_root / partial_name(journal->old_folder), ec);
      // The staged settings belong to the backup. Left here, they would be swapped in over the
      // data just rolled back.
      fs::remove(pending, ec);
      fs::remove(pending + ".partial", ec);
      sync_folder(data_root);
      remove_restore_journal(data_root);
      note_recovery(data_root, "rolled_back",
                    "A restore was interrupted; the data as it was before the restore was put "
                    "back.");
      return true;
    case RestoreStage::Replaced:
      // The new data is complete, so only the old folder goes. The pending settings file is left
      // alone here, unlike in the rollback.
      fs::remove_all(old, ec);
      remove_restore_journal(data_root);
      note_recovery(data_root, "completed",
                    "A restore was interrupted at its very end; the restored data is in place.");
      return true;
  }
  return false;
}

bool restore_unfinished(const fs::path& data_root) {
  std::error_code ec;
  // Tests presence only, so a journal that cannot be parsed still counts as unfinished.
  return fs::exists(data_root / std::string(kRestoreJournalName), ec);
}

std::optional<std::string> move_set_aside_back(const fs::path& data_root,
                                               const std::string& old_folder) {
  const fs::path pb_data = data_root / "pb_data";
  const fs::path old = data_root / old_folder;
  const fs::path partial = data_root / partial_name(old_folder);
  std::error_code ec;
  // After a failed second rename pb_data is missing and the old folder is intact, so a repeated
  // call skips this block and only retries that rename.
  if (fs::exists(pb_data, ec)) {
    rename_folder(pb_data, partial, ec);
    if (ec) {
      return fmt::format(
          "{} could not be moved aside ({}). {} holds the data as it was before "
          "the restore; {} holds the backup, partly restored.",
          pb_data.string(), ec.message(), old.string(), pb_data.string());
    }
    // Puts the first rename on disk before the second one is made.
    sync_folder(data_root);
  }
  rename_folder(old, pb_data, ec);
  if (ec) {
    return fmt::format(
        "{} could not be moved back ({}). {} holds the data as it was before the "
        "restore; {} holds the backup, partly restored.",
        old.string(), ec.message(), old.string(), partial.string());
  }
  sync_folder(data_root);
  // The old data is back by now, so a failure to delete the partial folder is not reported;
  // recovery removes the same name again.
  fs::remove_all(partial, ec);
  return std::nullopt;
}

nlohmann::ordered_json read_restore_recovery(const fs::path& data_root) {
  std::ifstream in(data_root / std::string(kRestoreRecoveryName), std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  const auto value = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (!value.is_object() || !value.contains("outcome") || !value["outcome"].is_string() ||
      !value.contains("message") || !value["message"].is_string())
    return nullptr;
  // Copies just the two checked fields, so anything else in the file does not reach the caller.
  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  answer["outcome"] = value["outcome"];
  answer["message"] = value["message"];
  return answer;
}

nlohmann::ordered_json take_restore_recovery(const fs::path& data_root) {
  auto answer = read_restore_recovery(data_root);
  std::error_code ignored;
  fs::remove(data_root / std::string(kRestoreRecoveryName), ignored);
  return answer;
}

namespace test_hooks {
void fail_folder_renames(std::string prefix) {
  std::lock_guard lock(g_fail_mutex);
  g_fail_prefix = std::move(prefix);
}
}  // namespace test_hooks

}  // namespace quenzo::backup
