#pragma once
// Which backup files a restore may read. A page (or anything that drives it) could otherwise
// restore any file on the machine over the live data: only files the user chose in this run,
// files this host wrote, the review's return point and files inside the backup folders qualify.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace quenzo::backup {

inline constexpr std::string_view kRestorePathRefusedText =
    "restore_path_refused: This backup file cannot be restored from here. Choose it with "
    "\"Choose a backup file\" and try again.";

inline constexpr std::string_view kReturnPointRefusedText =
    "review_return_point_refused: The return point must be a backup file this terminal has just "
    "written.";
inline constexpr std::string_view kBackupFolderRefusedText =
    "backup_folder_refused: Choose the backup folder with the folder picker.";

class RestorePaths {
 public:
  // A picker answer or a file finalize_backup wrote.
  void remember(const std::filesystem::path& file);
  // A file finalize_backup wrote (remembered as above too).
  void remember_written(const std::filesystem::path& file);
  bool wrote(const std::filesystem::path& file) const;
  // A folder the user chose in the folder picker in this run.
  void remember_folder(const std::filesystem::path& folder);
  bool picked_folder(const std::filesystem::path& folder) const;
  // Whether `file` is remembered, is the return point in exercise_review.json, or lies inside
  // the default backup folder (auto_backup.json) or the data root's `backups`. Links and ".."
  // are resolved first.
  bool allows(const std::filesystem::path& file, const std::filesystem::path& data_root) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> remembered_;
  std::set<std::filesystem::path> written_;
  std::set<std::filesystem::path> folders_;
};

// The process's own list.
RestorePaths& restore_paths();

// Inside the default backup folder (auto_backup.json) or the data root's `backups`.
bool in_backup_folder(const std::filesystem::path& file, const std::filesystem::path& data_root);

// The review's return point as exercise_review.json records it while a review is under way;
// empty otherwise.
std::filesystem::path review_return_path(const std::filesystem::path& data_root);

// Both name the same file once links and ".." are resolved.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quenzo::backup
