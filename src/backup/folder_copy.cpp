#include "src/backup/folder_copy.h"

#include <fmt/format.h>

#include "src/backup/data_copy.h"
#include "src/backup/operation_lock.h"
#include "src/data_root/paths.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

std::variant<fs::path, std::string> backup_databases(const fs::path& data_root, long long secs) {
  // Waits rather than refuses: the update overlay abandons the update when this copy fails.
  const auto lock = wait_operation_lock();
  const fs::path folder = data_root / "backups" / fmt::format("backup_{}", secs < 0 ? 0 : secs);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fmt::format("Failed to create backup dir: {}", ec.message());
  const fs::path settings = data_root / std::string(kSettingsDbName);
  if (fs::exists(settings, ec)) {
    if (auto error = copy_data_file(settings, folder / std::string(kSettingsDbName))) {
      return fmt::format("Failed to backup sqlite: {}", *error);
    }
  }
  if (fs::exists(data_root / "pb_data", ec)) {
    if (auto error = copy_dir_recursive(data_root / "pb_data", folder / "pb_data")) {
      return fmt::format("Failed to backup pb_data: {}", *error);
    }
  }
  return folder;
}

}  // namespace quenzo::backup
