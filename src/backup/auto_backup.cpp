/*
 * Makes the backup taken when the server terminal exits and keeps its settings and last outcome as
 * JSON files in the data root. The exit hook starts one thread, which decides whether a backup is
 * due, settles the folder, hands over to the flow's own backup callback and then ends the program.
 * The backup asks the data server to prepare an archive and packs the result into a fixed file
 * name, holding the operation lock throughout. The outcome file carries the result over to a later
 * start, where it can be taken once or shown as a notice until forgotten.
 */
#include "src/backup/auto_backup.h"

#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "src/backup/operation_lock.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore_journal.h"
#include "src/backup/review_state.h"
#include "src/core/atomic_file.h"
#include "src/core/host_text.h"
#include "src/core/http_clients.h"
#include "src/core/log.h"
#include "src/data_server/superuser_login.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::backup";
constexpr const char* kConfigFile = "auto_backup.json";
constexpr const char* kResultFile = "auto_backup_last.json";
// Returned by take_exit_backup and compared in exit_backup_failure_code; sharing the constant
// keeps the "data_server_down" code matching when the wording changes.
constexpr std::string_view kServerNotRespondingText = "PocketBase is not responding.";

// Set by the first exit request and left set, so that further requests in this process do nothing.
std::atomic<bool> g_exit_started{false};

// A file that cannot be opened and one that is not JSON both give nothing. Valid JSON of another
// kind, such as a list, does come through, so callers check for an object themselves.
std::optional<nlohmann::json> read_json_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// An empty text is blank too, since the search then finds no character at all.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

}  // namespace

AutoBackupConfig read_auto_backup_config(const fs::path& data_root) {
  const auto value = read_json_file(data_root / kConfigFile);
  AutoBackupConfig config;
  if (!value || !value->is_object()) return config;
  const auto enabled = value->find("enabled");
  const auto folder = value->find("folder");
  // Both types are checked before either value is taken, so a damaged file never gives a half-read
  // setting: enabled true with a number as folder yields the defaults for both.
  if ((enabled != value->end() && !enabled->is_boolean()) ||
      (folder != value->end() && !folder->is_string()))
    return config;
  if (enabled != value->end()) config.enabled = enabled->get<bool>();
  if (folder != value->end()) config.folder = folder->get<std::string>();
  return config;
}

nlohmann::ordered_json auto_backup_config_json(const AutoBackupConfig& config) {
  nlohmann::ordered_json record;
  record["enabled"] = config.enabled;
  record["folder"] = config.folder;
  return record;
}

std::optional<std::string> write_auto_backup_config(const fs::path& data_root,
                                                    const AutoBackupConfig& config) {
  if (auto error = write_file_atomic(data_root / kConfigFile,
                                     ordered_record_text(auto_backup_config_json(config)))) {
    return "write auto_backup: " + *error;
  }
  return std::nullopt;
}

// Failing to record the outcome is logged and goes no further, as the callers are on their way out
// of the program.
void write_auto_backup_result(const fs::path& data_root, const std::string& status,
                              const std::string& error, const std::string& file) {
  nlohmann::ordered_json record;
  record["status"] = status;
  record["error"] = error;
  record["file"] = file;
  if (auto failure = write_file_atomic(data_root / kResultFile, ordered_record_text(record))) {
    log_error(kTarget, "[auto-backup] could not record the outcome: " + *failure);
  }
}

// Reading uses the result up: the file is removed even when its content is unusable, so a broken
// one is not met again and a second call answers null.
nlohmann::ordered_json take_auto_backup_result(const fs::path& data_root) {
  const fs::path file = data_root / kResultFile;
  const auto value = read_json_file(file);
  std::error_code ignored;
  fs::remove(file, ignored);
  if (!value || !value->is_object()) return nullptr;
  const auto status = value->find("status");
  if (status == value->end() || !status->is_string()) return nullptr;
  // A missing key or a value that is not a string reads as an empty text; the status alone is
  // required.
  auto text = [&](const char* key) -> std::string {
    const auto it = value->find(key);
    return it != value->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  nlohmann::ordered_json record;
  record["status"] = status->get<std::string>();
  record["error"] = text("error");
  record["file"] = text("file");
  return record;
}

// Sorts an English failure text into a short code. The disk space text is matched by its beginning
// because details may follow, the other two as a whole. "prepare did not return a backup file"
// matches none and becomes "failed".
std::string exit_backup_failure_code(std::string_view error) {
  // A text that leads with its own code is read by its English.
  error = quenzo::text_without_code(error);
  if (error.starts_with("Not enough free disk space")) return "no_room";
  // The code is taken off the constant as well, because the incoming text has already lost its
  // own.
  if (error == quenzo::text_without_code(kNoBackupFolderText)) return "no_backup_folder";
  if (error == kServerNotRespondingText) return "data_server_down";
  return "failed";
}

// Looks without removing, unlike take_auto_backup_result, so the notices come back until
// forget_backup_notices deletes both files. A last outcome of "ok" leaves the entry null.
nlohmann::ordered_json backup_notices(const fs::path& data_root) {
  nlohmann::ordered_json notices;
  notices["auto_backup"] = nullptr;
  const auto value = read_json_file(data_root / kResultFile);
  // The key is checked first because reading a missing key from a const JSON object with brackets
  // is undefined.
  if (value && value->is_object() && value->contains("status") && (*value)["status"].is_string() &&
      (*value)["status"] != "ok") {
    auto text = [&](const char* key) {
      const auto it = value->find(key);
      return it != value->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    nlohmann::ordered_json last;
    last["status"] = text("status");
    last["error"] = text("error");
    last["file"] = text("file");
    // The code explains failures alone; "skipped_no_folder" gets an empty one.
    last["code"] = last["status"] == "error" ? exit_backup_failure_code(text("error")) : "";
    notices["auto_backup"] = last;
  }
  notices["restore_recovery"] = read_restore_recovery(data_root);
  return notices;
}

void forget_backup_notices(const fs::path& data_root) {
  std::error_code ignored;
  fs::remove(data_root / kResultFile, ignored);
  fs::remove(data_root / std::string(kRestoreRecoveryName), ignored);
}

// Each exit backup is written under the same name, so the next one would replace the last from
// before a restore. Renaming it within its folder prevents that: stamp 1700 gives
// "quenzo-autobackup-before-restore-1700.qbk". Nothing is answered when there is no folder, no
// such file or the rename fails.
std::optional<fs::path> keep_exit_backup_aside(const fs::path& data_root, long long stamp) {
  const AutoBackupConfig config = read_auto_backup_config(data_root);
  if (blank(config.folder)) return std::nullopt;
  const fs::path last = fs::path(config.folder) / std::string(kExitBackupName);
  std::error_code ec;
  if (!fs::is_regular_file(last, ec)) return std::nullopt;
  const fs::path kept =
      fs::path(config.folder) / fmt::format("quenzo-autobackup-before-restore-{}.qbk", stamp);
  fs::rename(last, kept, ec);
  if (ec) {
    log_error(kTarget, "[auto-backup] could not keep the last exit backup aside: " + ec.message());
    return std::nullopt;
  }
  log_info(kTarget, "[auto-backup] the last exit backup is kept as " + kept.string());
  return kept;
}

// Answers the manifest of the finished file or the text of the first step that failed. The order
// matters: the lock comes before any contact with the server, and folder and room are checked
// before the prepare request makes the server write.
std::variant<Manifest, std::string> take_exit_backup(const ExitBackupSettings& settings) {
  // A restore in progress finishes first: it may be about to start the server again.
  const auto lock = wait_operation_lock();

  auto built = build_http_client_with_timeout(settings.request_timeout_seconds);
  if (auto* error = std::get_if<std::string>(&built)) return *error;
  auto& client = std::get<HttpClient>(built);
  if (!wait_pocketbase_health(client, settings.health_wait_seconds)) {
    return std::string(kServerNotRespondingText);
  }
  auto login = superuser_login(client, settings.credentials, settings.data_root / "pb_data");
  if (login.index() == 1) return std::get<1>(login);
  const std::string token = std::get<0>(login);

  // The server's archive and the file made of it must both fit before the server writes a byte:
  // a full disk keeps its last room for the sales.
  std::error_code ec;
  // With the error code passed in, a folder that cannot be reached, such as one on an unplugged
  // drive, counts as missing instead of throwing.
  if (!fs::is_directory(settings.folder, ec)) return std::string(kNoBackupFolderText);
  if (auto no_room = check_backup_room(settings.data_root, settings.folder)) return *no_room;

  auto answer = client.send({"POST",
                             local_data_server_url() + "/api/admin/backup/prepare",
                             {{"Authorization", token},
                              {"Accept", "application/json"},
                              {"Content-Type", "application/json"}},
                             "{}"});
  if (auto* error = std::get_if<std::string>(&answer)) {
    return "backup prepare request failed: " + *error;
  }
  const auto& response = std::get<HttpResponse>(answer);
  if (response.status < 200 || response.status > 299) {
    return "backup prepare returned HTTP " + status_with_reason(response.status);
  }
  nlohmann::json body;
  // This parse may throw, unlike the one for the files, because the exception's message goes into
  // the failure text.
  try {
    body = nlohmann::json::parse(response.body);
  } catch (const std::exception& e) {
    return std::string("prepare parse error: ") + e.what();
  }
  ArchiveRequest request;
  request.data_root = settings.data_root;
  request.target_folder = settings.folder;
  request.out_name = std::string(kExitBackupName);
  request.app_version = settings.app_version;
  // Starts as an empty object so that a reply without counts still gives the archive one.
  request.counts = nlohmann::json::object();
  // A reply that is JSON but no object skips this block, leaves the file name empty and is turned
  // down by the check below it.
  if (body.is_object()) {
    auto text = [&](const char* key) {
      const auto it = body.find(key);
      return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    request.backup_file = text("backupFile");
    request.created_at = text("createdAt");
    request.pb_version = text("pbVersion");
    if (const auto total = body.find("total"); total != body.end()) {
      // Unsigned is asked first because the library's integer check is true for unsigned numbers
      // too. A total above INT64_MAX is left out: 18446744073709551615 would otherwise turn into
      // -1.
      if (total->is_number_unsigned()) {
        const auto value = total->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
          request.total_records = static_cast<std::int64_t>(value);
      } else if (total->is_number_integer()) {
        request.total_records = total->get<std::int64_t>();
      }
    }
    if (const auto counts = body.find("counts"); counts != body.end()) request.counts = *counts;
  }
  if (request.backup_file.empty()) return std::string("prepare did not return a backup file");
  return write_qbk_archive(request);
}

// Turns the outcome into the record on disk. The failure text is stored with a leading code, which
// exit_backup_failure_code takes off again when the notices are built.
void run_exit_backup(const ExitBackupSettings& settings) {
  auto outcome = take_exit_backup(settings);
  if (auto* manifest = std::get_if<Manifest>(&outcome)) {
    write_auto_backup_result(settings.data_root, "ok", "", manifest->file_name);
    return;
  }
  const auto& error = std::get<std::string>(outcome);
  log_error(kTarget, fmt::format("[auto-backup] exit backup failed: {}", error));
  write_auto_backup_result(settings.data_root, "error", coded_text("exit_backup_failed", error),
                           "");
}

// Every branch ends in exit_app, so a new early return must call it too or the program stays open.
// Role, setting and review are checked before the folder, so nobody is asked to pick one for a
// backup that will not be made.
void run_exit_flow(const ExitFlow& flow) {
  if (!flow.is_server()) {
    flow.exit_app();
    return;
  }
  const AutoBackupConfig config = read_auto_backup_config(flow.data_root);
  if (!config.enabled) {
    flow.exit_app();
    return;
  }
  // The data is an archived exercise: backing it up would replace the last backup of the live
  // data with it.
  if (!get_review_state(flow.data_root).is_null()) {
    log_info(kTarget, "[auto-backup] skipped while an archived exercise is under review");
    flow.exit_app();
    return;
  }
  std::string folder = config.folder;
  if (blank(folder)) {
    // The picker runs while the window is still showing; hiding comes later, once a folder is
    // settled.
    const auto picked = flow.pick_folder();
    if (!picked) {
      write_auto_backup_result(flow.data_root, "skipped_no_folder", "", "");
      flow.exit_app();
      return;
    }
    folder = picked->string();
    // Later exits use it; should saving fail, this backup still goes to the picked folder.
    if (auto error = write_auto_backup_config(flow.data_root, {true, folder})) {
      log_warn(kTarget, "[auto-backup] " + *error);
    }
  }
  // Hidden first, since the backup may wait for the lock and the server and then has an archive to
  // write.
  flow.hide_window();
  flow.back_up(folder);
  flow.exit_app();
}

void exit_backup_hook(ExitFlow flow) {
  // The exchange sets the flag and tells its former value in one step, so of two requests at the
  // same moment just one goes on.
  if (g_exit_started.exchange(true)) return;
  // The caller gets control back at once, so the thread owns the flow. An exception leaving a
  // thread would terminate the process without exit_app, hence the catch inside.
  std::thread([flow = std::move(flow)] {
    try {
      run_exit_flow(flow);
    } catch (const std::exception& e) {
      // The process must still end: a failed picker or backup never keeps it alive hidden.
      log_error(kTarget, fmt::format("[auto-backup] exit backup failed: {}", e.what()));
      flow.exit_app();
    }
  }).detach();
}

namespace test_hooks {
// Lets one test process go through the hook more than once.
void reset_exit_flag() { g_exit_started = false; }
}  // namespace test_hooks

}  // namespace quenzo::backup
