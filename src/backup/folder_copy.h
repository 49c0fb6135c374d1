#pragma once
// The folder copy of this terminal's data (backups/backup_{secs}): the settings database and
// pb_data, taken on request and before an update.

#include <filesystem>
#include <string>
#include <variant>

namespace quenzo::backup {

// The new folder's path, or "Failed to create backup dir: {}", "Failed to backup sqlite: {}",
// "Failed to backup pb_data: {}".
std::variant<std::filesystem::path, std::string> backup_databases(
    const std::filesystem::path& data_root, long long secs);

}  // namespace quenzo::backup
