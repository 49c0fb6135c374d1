#pragma once
// The record of a restore under way (restore_journal.json in the data root, written atomically
// at each stage), so that a crash or a power cut in the middle of replacing pb_data is undone,
// or finished, at the next start before the data server opens its folder.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo::backup {

inline constexpr std::string_view kRestoreJournalName = "restore_journal.json";
inline constexpr std::string_view kRestoreRecoveryName = "restore_recovery.json";

enum class RestoreStage {
  Snapshot,   // the safety snapshot is being written; pb_data is untouched
  Replacing,  // pb_data is (being) moved aside and the backup unpacked in its place
  Replaced,   // the backup's data is complete and synced; the set-aside folder may go
};

struct RestoreJournal {
  RestoreStage stage = RestoreStage::Snapshot;
  std::string old_folder;  // name in the data root (pb_data.old_{})
  std::string snapshot;    // name in the data root's backups (pre_restore_{})
  bool had_data = true;    // pb_data existed when the restore began
};

// Answers the system's error text when the record could not be written.
std::optional<std::string> write_restore_journal(const std::filesystem::path& data_root,
                                                 const RestoreJournal& journal);
// Nothing when there is no record (or one this program cannot have written).
std::optional<RestoreJournal> read_restore_journal(const std::filesystem::path& data_root);
void remove_restore_journal(const std::filesystem::path& data_root);

// At start, before the data server starts: a restore left unfinished is rolled back to the
// folder it set aside (or, once its data was complete, finished). The outcome is logged and
// kept in restore_recovery.json for the backup screen. A recovery that cannot finish deletes
// nothing and keeps the journal. Answers whether anything was done.
bool recover_interrupted_restore(const std::filesystem::path& data_root);

// Whether a restore's journal is still in the data root: no data server may start on pb_data
// then, since it may be missing or hold a partly restored backup.
bool restore_unfinished(const std::filesystem::path& data_root);

// Puts the data folder set aside (`old_folder`, a name in the data root) back as pb_data. What
// stands in its place (a backup partly unpacked) is moved aside to pb_data.partial_{} first and
// removed only once the set-aside data is in place, so a failure deletes nothing. Answers the
// failure text, which says which folder holds what.
std::optional<std::string> move_set_aside_back(const std::filesystem::path& data_root,
                                               const std::string& old_folder);

// The note of the last recovery (outcome "rolled_back", "completed" or "failed", and its
// message) once: the file is deleted whatever it held; null without one.
nlohmann::ordered_json take_restore_recovery(const std::filesystem::path& data_root);
// The same note, left in place (null without one).
nlohmann::ordered_json read_restore_recovery(const std::filesystem::path& data_root);

// fsyncs every file and folder under `folder` and the folder itself.
void sync_tree(const std::filesystem::path& folder);
// fsyncs one folder's entry list (after a rename or removal inside it).
void sync_folder(const std::filesystem::path& folder);

namespace test_hooks {
// Makes every folder rename whose source's name begins with `prefix` fail (empty: none), as on
// a folder held open elsewhere.
void fail_folder_renames(std::string prefix);
}  // namespace test_hooks

}  // namespace quenzo::backup
