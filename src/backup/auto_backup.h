#pragma once
// The automatic backup at exit: its settings file auto_backup.json, its outcome file
// auto_backup_last.json, and the exit flow that writes quenzo-autobackup.qbk before the process
// ends on the server terminal.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "src/backup/manifest.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo::backup {

inline constexpr std::string_view kExitBackupName = "quenzo-autobackup.qbk";

struct AutoBackupConfig {
  bool enabled = true;
  std::string folder;
};

// Defaults (enabled, no folder) when the file is missing or not of this shape.
AutoBackupConfig read_auto_backup_config(const std::filesystem::path& data_root);
// "write auto_backup: {}" on failure.
std::optional<std::string> write_auto_backup_config(const std::filesystem::path& data_root,
                                                    const AutoBackupConfig& config);
nlohmann::ordered_json auto_backup_config_json(const AutoBackupConfig& config);

// status: "ok", "error" or "skipped_no_folder". A failure to write is logged.
void write_auto_backup_result(const std::filesystem::path& data_root, const std::string& status,
                              const std::string& error, const std::string& file);
// The last outcome (status, error, file) once: the file is deleted whatever it held.
nlohmann::ordered_json take_auto_backup_result(const std::filesystem::path& data_root);

// After a restore: the last exit backup (the data as it was at the last close) is renamed to
// quenzo-autobackup-before-restore-{stamp}.qbk in its folder, so the next exit backup, of the
// restored data, never replaces it. Answers the new path; nothing when there was none (or the
// rename failed, logged).
std::optional<std::filesystem::path> keep_exit_backup_aside(const std::filesystem::path& data_root,
                                                            long long stamp);

// The reason of a failed exit backup as a code the pages put in the owner's language:
// "no_room", "no_backup_folder", "data_server_down" or "failed".
std::string exit_backup_failure_code(std::string_view error);

// What stays told on the dashboard until a member who manages backups has seen it: the last exit
// backup when it failed or was skipped (status, error, file, code), and the note of the last
// restore recovery; each null when there is none.
nlohmann::ordered_json backup_notices(const std::filesystem::path& data_root);
// Seen: both are forgotten.
void forget_backup_notices(const std::filesystem::path& data_root);

struct ExitBackupSettings {
  std::filesystem::path data_root;
  std::string folder;
  SuperuserCredentials credentials;
  std::string app_version;
  std::uint64_t health_wait_seconds = 5;
  std::uint64_t request_timeout_seconds = 180;
};

// Asks the data server to prepare its archive (as superuser) and writes the backup file; waits
// for a restore in progress to end first. Answers the manifest or the failure text.
std::variant<Manifest, std::string> take_exit_backup(const ExitBackupSettings& settings);

// Runs take_exit_backup and records its outcome (logging a failure).
void run_exit_backup(const ExitBackupSettings& settings);

// What the exit flow needs of the running application. Every function may be called from a
// thread other than the GUI thread; the GUI work must be posted there by them.
struct ExitFlow {
  std::function<bool()> is_server;
  std::filesystem::path data_root;
  // Blocks until the user picks a folder or cancels.
  std::function<std::optional<std::filesystem::path>()> pick_folder;
  std::function<void()> hide_window;
  // Asks the application to end with exit code 0.
  std::function<void()> exit_app;
  // The backup into the folder (run_exit_backup in the program).
  std::function<void(const std::string& folder)> back_up;
};

// The exit flow after a confirmed close, run on the calling thread: at once to exit_app on a
// client terminal or with the backup off, otherwise backing up (after a folder picker when no
// folder is set) and then exit_app.
void run_exit_flow(const ExitFlow& flow);

// The hook for the confirmed close: only the first call does anything; the flow runs on a
// thread of its own and the call returns at once.
void exit_backup_hook(ExitFlow flow);

namespace test_hooks {
void reset_exit_flag();
}

}  // namespace quenzo::backup
