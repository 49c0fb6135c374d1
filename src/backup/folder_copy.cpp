/*
 * Copies the settings database and pb_data into a folder named after the given seconds. The steps
 * run under the operation lock in a fixed order: measure, check the room, create the folder, copy.
 * A source that does not exist is skipped, so an empty data root gives an empty folder and counts
 * as success.
 */
#include "src/backup/folder_copy.h"

#include <fmt/format.h>

#include "src/backup/data_copy.h"
#include "src/backup/disk_room.h"
#include "src/backup/operation_lock.h"
#include "src/data_root/paths.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

std::variant<fs::path, std::string> backup_databases(const fs::path& data_root, long long secs) {
  // Waits rather than refuses: the update overlay abandons the update when this copy fails.
  const auto lock = wait_operation_lock();
  const fs::path folder = data_root / "backups" / fmt::format("backup_{}", secs < 0 ? 0 : secs);
  const fs::path settings = data_root / std::string(kSettingsDbName);
  const fs::path pb_data = data_root / "pb_data";
  std::error_code ec;
  const bool with_settings = fs::exists(settings, ec);
  const bool with_data = fs::exists(pb_data, ec);
  // Skips the same folder as copy_pb_data, so the server's archives do not count towards the room
  // needed.
  const std::uint64_t size = (with_settings ? fs::file_size(settings, ec) : 0) +
                             (with_data ? tree_size(pb_data, kServerBackupsFolder) : 0);
  // Checked before the folder is created, so a refusal leaves nothing behind.
  if (auto no_room = check_room(data_root, size, "the copy of the data")) {
    return fmt::format("Failed to create backup dir: {}", *no_room);
  }
  const bool existed = fs::exists(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) return fmt::format("Failed to create backup dir: {}", ec.message());
  // A copy that failed is removed whole: on a full disk it would keep the disk full.
  auto failed = [&](std::string text) {
    std::error_code ignored;
    // A folder that was there before, from a call with the same seconds, may hold an earlier copy
    // and is kept.
    if (!existed) fs::remove_all(folder, ignored);
    return text;
  };
  if (with_settings) {
    if (auto error = copy_data_file(settings, folder / std::string(kSettingsDbName))) {
      return failed(fmt::format("Failed to backup sqlite: {}", *error));
    }
  }
  if (with_data) {
    if (auto error = copy_pb_data(pb_data, folder / "pb_data")) {
      return failed(fmt::format("Failed to backup pb_data: {}", *error));
    }
  }
  return folder;
}

}  // namespace quenzo::backup
