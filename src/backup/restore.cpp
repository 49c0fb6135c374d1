#include "src/backup/restore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "src/backup/auto_backup.h"
#include "src/backup/data_copy.h"
#include "src/backup/disk_room.h"
#include "src/backup/operation_lock.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore_journal.h"
#include "src/core/log.h"
#include "src/core/unique_fd.h"
#include "src/data_root/paths.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::backup";

bool connects(std::uint16_t port, int timeout_ms) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeout_ms) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      ok = err == 0;
    }
  }
  ::close(fd);
  return ok;
}

void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

struct Paths {
  fs::path pb_data;
  fs::path old;
  fs::path pending;
  fs::path temp_zip;
  fs::path snapshot;
};

// What the replacement has done so far, for the rollback.
struct Replacement {
  RestoreJournal journal;
  bool moved_aside = false;
};

void reached(const RestoreHost& host, std::string_view point) {
  if (host.at_point) host.at_point(point);
}

// Room an extraction into `folder` may take: the free space less the margin, never more than
// the absolute ceiling.
std::uint64_t extraction_room(const fs::path& folder) {
  return std::min(room_left(folder), kUnpackCeiling);
}

std::optional<std::string> record(const RestoreHost& host, Replacement& replacement,
                                  RestoreStage stage) {
  replacement.journal.stage = stage;
  if (auto error = write_restore_journal(host.data_root, replacement.journal)) {
    return fmt::format("Could not record the restore's progress: {}", *error);
  }
  return std::nullopt;
}

// Stages 4 to 6. On failure the caller rolls back from what `replacement` says was done.
std::optional<std::string> restore_from_archive(const RestoreHost& host, int qbk,
                                                const Paths& paths, Replacement& replacement,
                                                std::vector<std::string>& warnings) {
  host.emit_progress(backup_progress(4, "restoring_database"));
  if (auto error = record(host, replacement, RestoreStage::Replacing)) return error;
  std::error_code ec;
  if (replacement.journal.had_data) {
    fs::rename(paths.pb_data, paths.old, ec);
    if (ec) return fmt::format("Could not move the current database aside: {}", ec.message());
    replacement.moved_aside = true;
    sync_folder(host.data_root);
  }
  reached(host, "moved_aside");

  auto extracted = extract_entry(qbk, kDatabaseEntry, paths.temp_zip,
                                 extraction_room(paths.temp_zip.parent_path()));
  if (extracted) {
    fs::remove(paths.temp_zip, ec);
    return extracted;
  }
  fs::create_directories(paths.pb_data, ec);
  if (ec) {
    const std::string text = ec.message();
    fs::remove(paths.temp_zip, ec);
    return text;
  }
  auto unpacked =
      unpack_database_archive(paths.temp_zip, paths.pb_data, extraction_room(paths.pb_data));
  fs::remove(paths.temp_zip, ec);
  if (unpacked) return unpacked;
  // The set-aside folder goes only once every unpacked byte is on the disk.
  sync_tree(paths.pb_data);
  sync_folder(host.data_root);
  reached(host, "unpacked");

  host.emit_progress(backup_progress(5, "restoring_files"));
  host.emit_progress(backup_progress(6, "restoring_settings"));
  if (has_entry(qbk, kSettingsEntry)) {
    // Staged beside the live database and renamed at the next start, before anything opens it.
    const fs::path partial = paths.pending.string() + ".partial";
    if (auto error = extract_entry(qbk, kSettingsEntry, partial, extraction_room(host.data_root))) {
      fs::remove(partial, ec);
      warnings.push_back(fmt::format("Settings file could not be restored: {}", *error));
    } else {
      fs::rename(partial, paths.pending, ec);
      if (ec) {
        fs::remove(partial, ec);
        warnings.push_back(fmt::format("Settings file could not be restored: {}", ec.message()));
      }
      sync_folder(host.data_root);
    }
  }
  if (auto error = record(host, replacement, RestoreStage::Replaced)) return error;
  reached(host, "replaced");
  remove_tree(paths.old);
  remove_restore_journal(host.data_root);
  return std::nullopt;
}

// Undoes what the replacement did, keeping every sale: the live folder set aside is moved back;
// only when that fails is the safety snapshot copied in. Answers the command's failure text
// (true: the data server may start again on what is in place).
std::pair<std::string, bool> roll_back(const RestoreHost& host, const Paths& paths,
                                       const Replacement& replacement, const std::string& error) {
  std::error_code ec;
  const auto rolled_back = [&host, &error] {
    remove_restore_journal(host.data_root);
    return std::pair{
        fmt::format("restore_rolled_back: Restore failed and your data was rolled back: {}", error),
        true};
  };
  fs::remove(paths.pending.string() + ".partial", ec);
  if (replacement.journal.stage != RestoreStage::Snapshot) fs::remove(paths.pending, ec);
  if (!replacement.journal.had_data) {
    remove_tree(paths.pb_data);
    return rolled_back();
  }
  if (!replacement.moved_aside) return rolled_back();

  remove_tree(paths.pb_data);
  fs::rename(paths.old, paths.pb_data, ec);
  if (!ec) {
    sync_folder(host.data_root);
    return rolled_back();
  }
  const std::string move_error = ec.message();
  log_error(kTarget, "[restore] could not move the set-aside data back: " + move_error);
  std::optional<std::string> copy_error = std::string("the safety snapshot holds no data");
  if (fs::is_directory(paths.snapshot / "pb_data", ec)) {
    copy_error = copy_dir_recursive(paths.snapshot / "pb_data", paths.pb_data);
  }
  if (!copy_error) {
    sync_tree(paths.pb_data);
    remove_restore_journal(host.data_root);
    return {fmt::format("restore_snapshot_put_back: Restore failed: {}. The data set aside could "
                        "not be moved back ({}), so "
                        "the safety snapshot taken when the restore began was put in place; "
                        "anything recorded after it is kept in {}.",
                        error, move_error, paths.old.string()),
            true};
  }
  log_error(kTarget, "[restore] rollback copy failed: " + *copy_error);
  remove_tree(paths.pb_data);
  // The journal stays: the next start moves the set-aside folder back before the data server
  // opens anything.
  return {fmt::format("restore_not_put_back: Restore failed and your data could not be put "
                      "back: {}. The data set "
                      "aside could not be moved back ({}) and the safety snapshot could not be "
                      "copied ({}). Nothing was deleted: restart Quenzo to try again.",
                      error, move_error, *copy_error),
          false};
}

}  // namespace

nlohmann::ordered_json backup_progress(std::uint32_t index, std::string_view step) {
  nlohmann::ordered_json progress;
  progress["index"] = index;
  progress["step"] = step;
  progress["total"] = kRestoreStages;
  return progress;
}

nlohmann::ordered_json restore_result_json(const RestoreResult& result) {
  nlohmann::ordered_json reply;
  reply["ok"] = true;
  reply["manifest"] = manifest_record(result.manifest);
  reply["warnings"] = result.warnings;
  reply["kept_backup"] = result.kept_backup;
  return reply;
}

void wait_port_closed(std::uint16_t port, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!connects(port, 400)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

bool wait_port_open(std::uint16_t port, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (connects(port, 400)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
}

std::variant<RestoreResult, std::string> restore_backup(const RestoreHost& host,
                                                        const fs::path& qbk) {
  const auto lock = try_operation_lock();
  if (!lock.owns_lock()) return std::string(kBusyText);

  const long long stamp = unix_seconds_now();
  const fs::path pb_data = host.data_root / "pb_data";
  const fs::path settings = host.data_root / std::string(kSettingsDbName);
  Replacement replacement;
  replacement.journal.old_folder = fmt::format("pb_data.old_{}", stamp);
  replacement.journal.snapshot = fmt::format("pre_restore_{}", stamp);
  Paths paths{pb_data,
              host.data_root / replacement.journal.old_folder,
              host.data_root / (std::string(kSettingsDbName) + ".pending"),
              {},
              host.data_root / "backups" / replacement.journal.snapshot};

  if (host.authorize) {
    if (auto refused = host.authorize()) return *refused;
  }
  // Every way out below leaves the data server running; the caller hears which data it holds.
  auto server_back = [&host](bool restored) {
    if (host.on_server_back) host.on_server_back(restored);
  };

  host.emit_progress(backup_progress(1, "validating"));
  // One open file for the checks and every read after them.
  const UniqueFd file(::open(qbk.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    server_back(false);
    return fmt::format("Could not open the backup: {}", std::strerror(errno));
  }
  auto checked = check_archive(file.get(), qbk);
  if (auto* error = std::get_if<std::string>(&checked)) {
    server_back(false);
    return *error;
  }
  RestoreResult result{std::get<Manifest>(std::move(checked)), {}, {}};

  host.emit_progress(backup_progress(2, "safety_snapshot"));
  std::error_code ec;
  replacement.journal.had_data = fs::exists(pb_data, ec);
  const bool with_settings = fs::exists(settings, ec);
  const std::uint64_t snapshot_size =
      (replacement.journal.had_data ? tree_size(pb_data, kServerBackupsFolder) : 0) +
      (with_settings ? fs::file_size(settings, ec) : 0);
  if (auto no_room = check_room(host.data_root, snapshot_size, "the safety snapshot")) {
    server_back(false);
    return fmt::format("restore_no_room: Safety snapshot failed \xE2\x80\x94 restore aborted: {}",
                       *no_room);
  }
  if (auto error = record(host, replacement, RestoreStage::Snapshot)) {
    server_back(false);
    return *error;
  }
  // A failed snapshot leaves nothing behind: neither its folder nor the journal.
  auto snapshot_failed = [&](std::string text) {
    remove_tree(paths.snapshot);
    remove_restore_journal(host.data_root);
    server_back(false);
    return text;
  };
  fs::create_directories(paths.snapshot, ec);
  if (ec)
    return snapshot_failed(fmt::format(
        "restore_snapshot_failed: Could not create a safety snapshot: {}", ec.message()));
  if (replacement.journal.had_data) {
    // The server still runs here: its databases are copied as consistent snapshots, and a write
    // made after this point stays in the live folder, which a rollback moves back.
    if (auto error = copy_pb_data(pb_data, paths.snapshot / "pb_data")) {
      return snapshot_failed(fmt::format(
          "restore_snapshot_failed: Safety snapshot failed \xE2\x80\x94 restore aborted: {}",
          *error));
    }
  }
  reached(host, "snapshot");
  if (with_settings) {
    if (auto error = copy_data_file(settings, paths.snapshot / std::string(kSettingsDbName))) {
      log_warn(kTarget, "[restore] settings database not in the safety snapshot: " + *error);
    }
  }

  host.emit_progress(backup_progress(3, "stopping"));
  host.stop_server();
  wait_port_closed(host.port, host.stop_wait);
  // A server still answering is not this host's child (another copy of the program on this
  // data): replacing its files under it would corrupt them.
  if (connects(host.port, 400)) {
    remove_restore_journal(host.data_root);
    host.launch_server();
    server_back(false);
    return std::string(
        "restore_server_running: The data server is still running, so the backup was not restored "
        "and nothing was "
        "changed. Close any other copy of Quenzo and try again.");
  }
  reached(host, "stopped");

  paths.temp_zip = host.temp_dir / fmt::format("quenzo_restore_{}.zip", unix_seconds_now());
  if (auto error = restore_from_archive(host, file.get(), paths, replacement, result.warnings)) {
    log_error(kTarget, "[restore] failed, rolling back: " + *error);
    auto [answer, can_start] = roll_back(host, paths, replacement, *error);
    if (can_start) {
      host.launch_server();
      wait_port_open(host.port, host.ready_wait);
      server_back(false);
    }
    return answer;
  }

  host.emit_progress(backup_progress(7, "finalizing"));
  // The way back to the data as it was: the restored data's first exit backup must not replace it.
  if (auto kept = keep_exit_backup_aside(host.data_root, stamp))
    result.kept_backup = kept->string();
  host.launch_server();
  if (!wait_port_open(host.port, host.ready_wait)) {
    result.warnings.push_back(
        "The database did not report ready in time. Please restart the application.");
  }
  server_back(true);
  return result;
}

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

std::optional<std::string> verify_database(const fs::path& file) {
  sqlite3* raw = nullptr;
  // Read as immutable: no lock, no journal, nothing written beside the file being checked.
  std::string escaped = "file:";
  for (char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      escaped += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      escaped += c;
    }
  }
  escaped += "?immutable=1";
  const int rc =
      sqlite3_open_v2(escaped.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
    return std::string(sqlite3_errmsg(db.get()));
  std::string answer;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    answer = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    answer = sqlite3_errmsg(db.get());
  }
  sqlite3_finalize(stmt);
  if (answer != "ok") return answer;
  return std::nullopt;
}

// Folds the WAL into the main file and closes, so no companion still holds newer pages.
void checkpoint_live(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (db) sqlite3_exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

std::atomic<bool> g_fail_pending_rename{false};

// Copies the database `source` over `target` in place through SQLite's backup, one transaction
// in the target's own journal: a copy cut short leaves the target as it was.
std::optional<std::string> copy_database_over(const fs::path& source, const fs::path& target) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, DbCloser> from(raw);
  if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  raw = nullptr;
  rc = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, DbCloser> to(raw);
  if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!copy) return std::string(sqlite3_errmsg(to.get()));
  rc = sqlite3_backup_step(copy, -1);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return std::string(sqlite3_errstr(rc));
  sqlite3_exec(to.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  return std::nullopt;
}

}  // namespace

void apply_pending_settings(const fs::path& data_root) {
  const fs::path live = data_root / std::string(kSettingsDbName);
  const fs::path pending = live.string() + ".pending";
  std::error_code ec;
  if (!fs::exists(pending, ec)) return;
  if (auto error = verify_database(pending)) {
    // Kept, it would fail the same check at every start; the live settings stay in use.
    fs::remove(pending, ec);
    log_error(kTarget,
              "[restore] the restored settings database is damaged and was removed: " + *error);
    return;
  }
  checkpoint_live(live);
  if (g_fail_pending_rename)
    ec = std::make_error_code(std::errc::device_or_resource_busy);
  else
    fs::rename(pending, live, ec);
  if (ec) {
    // The restored settings still take effect: copied over the live database, which keeps its
    // name. A failed copy keeps the pending file for the next start.
    if (auto error = copy_database_over(pending, live)) {
      log_error(kTarget, fmt::format("[restore] could not put the restored settings database in "
                                     "place: {}; copying it failed: {}",
                                     ec.message(), *error));
      return;
    }
    fs::remove(pending, ec);
    log_info(kTarget, "[restore] restored settings database copied in place");
    return;
  }
  // The old database's companions would be replayed over the new file.
  fs::remove(live.string() + "-wal", ec);
  fs::remove(live.string() + "-shm", ec);
  const int dir = ::open(data_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  log_info(kTarget, "[restore] restored settings database put in place");
}

namespace test_hooks {
void fail_pending_rename(bool fail) { g_fail_pending_rename = fail; }
}  // namespace test_hooks

}  // namespace quenzo::backup
