#pragma once
// Restore of a backup file in seven reported stages, with a safety snapshot first and a
// rollback to it when the replacement fails; and the swap of the staged settings database at
// the next start.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/backup/manifest.h"

namespace quenzo::backup {

inline constexpr std::uint32_t kRestoreStages = 7;

// The backup-progress payload: index, step, total.
nlohmann::ordered_json backup_progress(std::uint32_t index, std::string_view step);

// What the restore needs of the running host.
struct RestoreHost {
  std::filesystem::path data_root;
  std::filesystem::path temp_dir;
  std::uint16_t port = 8090;
  // Stops the data server this host started (its recorded child); never other processes.
  std::function<void()> stop_server;
  // Starts the launch sequence; returns at once.
  std::function<void()> launch_server;
  std::function<void(const nlohmann::ordered_json& progress)> emit_progress;
  // Asked once no other operation runs and before anything is done: a text refuses the
  // restore (the data server must confirm that a member was granted it). Optional.
  std::function<std::optional<std::string>()> authorize;
  // Told once the restore has ended with the data server running (again): whether the backup's
  // data is now in place. Optional.
  std::function<void(bool restored)> on_server_back;
  // Called at each point of the replacement once it is recorded ("snapshot", "stopped",
  // "moved_aside", "unpacked", "replaced"): where the tests inject faults and kills. Optional.
  std::function<void(std::string_view point)> at_point;
  std::chrono::seconds stop_wait{15};
  std::chrono::seconds ready_wait{40};
};

struct RestoreResult {
  Manifest manifest;
  std::vector<std::string> warnings;
  // The last exit backup of the data as it was, kept under a name of its own; empty: none.
  std::string kept_backup;
};

// ok, manifest (file_name set), warnings, kept_backup.
nlohmann::ordered_json restore_result_json(const RestoreResult& result);

// Runs the seven stages; a second restore (or a backup) running in this process is refused.
std::variant<RestoreResult, std::string> restore_backup(const RestoreHost& host,
                                                        const std::filesystem::path& qbk);

// Returns once 127.0.0.1:port refuses a connection or `limit` has passed.
void wait_port_closed(std::uint16_t port, std::chrono::seconds limit);
// true once 127.0.0.1:port accepts a connection within `limit` (one attempt at least).
bool wait_port_open(std::uint16_t port, std::chrono::seconds limit);

// Puts quenzo_settings.db.pending in place of the settings database, once it proves to be a
// sound database: renamed over it, or copied into it when the rename fails. A damaged pending
// file is removed; each failure leaves the live database as it was and is logged.
void apply_pending_settings(const std::filesystem::path& data_root);

namespace test_hooks {
// Makes the rename of the pending settings database fail, as on a file held open elsewhere.
void fail_pending_rename(bool fail);
}  // namespace test_hooks

}  // namespace quenzo::backup
