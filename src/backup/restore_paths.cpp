/*
 * Decides whether a path may be used for a restore by comparing fully resolved paths with what was
 * remembered in this process, the review's return point and the backup folders. Every path is
 * resolved before it is stored or compared, so different spellings of one file match and a link
 * counts as its target. A path that cannot be resolved becomes empty, and an empty path matches
 * nothing.
 */
#include "src/backup/restore_paths.h"

#include "src/backup/auto_backup.h"
#include "src/backup/review_state.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path& path) {
  std::error_code ec;
  // The part that exists has its links resolved and the rest is only normalised, so a file that
  // does not exist yet can still be compared.
  fs::path out = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::path() : out;
}

// Compares whole components, not text: /usb2/y.qbk is not inside /usb, because "usb2" differs from
// "usb".
bool inside(const fs::path& file, const fs::path& folder) {
  if (folder.empty() || file.empty()) return false;
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  // Something must remain after the folder's components, so a folder is not inside itself.
  return f != file.end();
}

}  // namespace

void RestorePaths::remember(const fs::path& file) {
  const fs::path path = resolved(file);
  if (path.empty()) return;
  std::lock_guard lock(mutex_);
  remembered_.insert(path);
}

void RestorePaths::remember_written(const fs::path& file) {
  const fs::path path = resolved(file);
  if (path.empty()) return;
  std::lock_guard lock(mutex_);
  remembered_.insert(path);
  written_.insert(path);
}

bool RestorePaths::wrote(const fs::path& file) const {
  const fs::path path = resolved(file);
  std::lock_guard lock(mutex_);
  return !path.empty() && written_.count(path) > 0;
}

void RestorePaths::remember_folder(const fs::path& folder) {
  const fs::path path = resolved(folder);
  if (path.empty()) return;
  std::lock_guard lock(mutex_);
  folders_.insert(path);
}

bool RestorePaths::picked_folder(const fs::path& folder) const {
  const fs::path path = resolved(folder);
  std::lock_guard lock(mutex_);
  return !path.empty() && folders_.count(path) > 0;
}

bool RestorePaths::allows(const fs::path& file, const fs::path& data_root) const {
  const fs::path path = resolved(file);
  if (path.empty()) return false;
  {
    // The lock covers just the set lookup and is released before the review state and backup
    // settings are read.
    std::lock_guard lock(mutex_);
    if (remembered_.count(path)) return true;
  }
  const fs::path return_point = review_return_path(data_root);
  if (!return_point.empty() && resolved(return_point) == path) return true;
  return in_backup_folder(file, data_root);
}

bool in_backup_folder(const fs::path& file, const fs::path& data_root) {
  const fs::path path = resolved(file);
  if (path.empty()) return false;
  if (inside(path, resolved(data_root / "backups"))) return true;
  const std::string folder = read_auto_backup_config(data_root).folder;
  // A blank setting means no folder; resolved as a path, it could end up relative to the working
  // directory.
  return folder.find_first_not_of(" \t\r\n") != std::string::npos && inside(path, resolved(folder));
}

RestorePaths& restore_paths() {
  static RestorePaths paths;
  return paths;
}

fs::path review_return_path(const fs::path& data_root) {
  const auto state = get_review_state(data_root);
  if (!state.is_object()) return {};
  return state.value("return_qbk_path", std::string());
}

bool same_file_path(const fs::path& a, const fs::path& b) {
  const fs::path x = resolved(a);
  // The emptiness check keeps two paths that both fail to resolve from counting as the same file.
  return !x.empty() && x == resolved(b);
}

}  // namespace quenzo::backup
