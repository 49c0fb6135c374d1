#include "src/backup/restore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "src/backup/data_copy.h"
#include "src/backup/operation_lock.h"
#include "src/backup/qbk_archive.h"
#include "src/core/log.h"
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

// Puts the snapshot's pb_data back; every failure is ignored, as nothing better can be done.
// The live settings database is left alone: the restore never wrote it.
void restore_safety_snapshot(const fs::path& snapshot, const fs::path& pb_data,
                             const fs::path& pending) {
  std::error_code ec;
  if (fs::is_directory(snapshot / "pb_data", ec)) {
    remove_tree(pb_data);
    if (auto error = copy_dir_recursive(snapshot / "pb_data", pb_data)) {
      log_error(kTarget, "[restore] rollback copy failed: " + *error);
    }
  }
  fs::remove(pending, ec);
}

struct Paths {
  fs::path pb_data;
  fs::path old;
  fs::path pending;
  fs::path temp_zip;
};

// Stages 4 to 6.
std::optional<std::string> restore_from_archive(const RestoreHost& host, const fs::path& qbk,
                                                const Paths& paths,
                                                std::vector<std::string>& warnings) {
  host.emit_progress(backup_progress(4, "restoring_database"));
  std::error_code ec;
  const bool had_data = fs::exists(paths.pb_data, ec);
  if (had_data) {
    fs::rename(paths.pb_data, paths.old, ec);
    if (ec) return fmt::format("Could not move the current database aside: {}", ec.message());
  }
  auto failure = [&](std::string text) -> std::optional<std::string> {
    remove_tree(paths.pb_data);
    std::error_code ignored;
    if (fs::exists(paths.old, ignored)) fs::rename(paths.old, paths.pb_data, ignored);
    return text;
  };

  if (auto error = extract_entry(qbk, kDatabaseEntry, paths.temp_zip)) return failure(*error);
  fs::create_directories(paths.pb_data, ec);
  if (ec) {
    fs::remove(paths.temp_zip, ec);
    return failure(ec.message());
  }
  auto unpacked = unpack_database_archive(paths.temp_zip, paths.pb_data);
  fs::remove(paths.temp_zip, ec);
  if (unpacked) return failure(*unpacked);

  host.emit_progress(backup_progress(5, "restoring_files"));
  host.emit_progress(backup_progress(6, "restoring_settings"));
  if (has_entry(qbk, kSettingsEntry)) {
    // Staged beside the live database and renamed at the next start, before anything opens it.
    const fs::path partial = paths.pending.string() + ".partial";
    if (auto error = extract_entry(qbk, kSettingsEntry, partial)) {
      fs::remove(partial, ec);
      warnings.push_back(fmt::format("Settings file could not be restored: {}", *error));
    } else {
      fs::rename(partial, paths.pending, ec);
      if (ec) {
        fs::remove(partial, ec);
        warnings.push_back(fmt::format("Settings file could not be restored: {}", ec.message()));
      }
    }
  }
  remove_tree(paths.old);
  return std::nullopt;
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
  Paths paths{pb_data,
              host.data_root / fmt::format("pb_data.old_{}", stamp),
              host.data_root / (std::string(kSettingsDbName) + ".pending"),
              {}};

  if (host.authorize) {
    if (auto refused = host.authorize()) return *refused;
  }
  // Every way out below leaves the data server running; the caller hears which data it holds.
  auto server_back = [&host](bool restored) {
    if (host.on_server_back) host.on_server_back(restored);
  };

  host.emit_progress(backup_progress(1, "validating"));
  auto checked = open_and_check_archive(qbk);
  if (auto* error = std::get_if<std::string>(&checked)) {
    server_back(false);
    return *error;
  }
  RestoreResult result{std::get<Manifest>(std::move(checked)), {}};

  host.emit_progress(backup_progress(2, "safety_snapshot"));
  const fs::path snapshot = host.data_root / "backups" / fmt::format("pre_restore_{}", stamp);
  std::error_code ec;
  fs::create_directories(snapshot, ec);
  if (ec) {
    server_back(false);
    return fmt::format("Could not create a safety snapshot: {}", ec.message());
  }
  if (fs::exists(pb_data, ec)) {
    // The server still runs here: its databases are copied as snapshots.
    if (auto error = copy_dir_recursive(pb_data, snapshot / "pb_data")) {
      server_back(false);
      return fmt::format("Safety snapshot failed \xE2\x80\x94 restore aborted: {}", *error);
    }
  }
  if (fs::exists(settings, ec)) {
    if (auto error = copy_data_file(settings, snapshot / std::string(kSettingsDbName))) {
      log_warn(kTarget, "[restore] settings database not in the safety snapshot: " + *error);
    }
  }

  host.emit_progress(backup_progress(3, "stopping"));
  host.stop_server();
  wait_port_closed(host.port, host.stop_wait);
  // A server still answering is not this host's child (another copy of the program on this
  // data): replacing its files under it would corrupt them.
  if (connects(host.port, 400)) {
    host.launch_server();
    server_back(false);
    return std::string(
        "The data server is still running, so the backup was not restored and nothing was "
        "changed. Close any other copy of Quenzo and try again.");
  }

  paths.temp_zip = host.temp_dir / fmt::format("quenzo_restore_{}.zip", unix_seconds_now());
  if (auto error = restore_from_archive(host, qbk, paths, result.warnings)) {
    log_error(kTarget, "[restore] failed, rolling back: " + *error);
    restore_safety_snapshot(snapshot, pb_data, paths.pending);
    host.launch_server();
    wait_port_open(host.port, host.ready_wait);
    server_back(false);
    return fmt::format("Restore failed and your data was rolled back: {}", *error);
  }

  host.emit_progress(backup_progress(7, "finalizing"));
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

}  // namespace

void apply_pending_settings(const fs::path& data_root) {
  const fs::path live = data_root / std::string(kSettingsDbName);
  const fs::path pending = live.string() + ".pending";
  std::error_code ec;
  if (!fs::exists(pending, ec)) return;
  if (auto error = verify_database(pending)) {
    log_error(kTarget,
              "[restore] the restored settings database is damaged and was not used: " + *error);
    return;
  }
  checkpoint_live(live);
  fs::rename(pending, live, ec);
  if (ec) {
    log_error(kTarget,
              "[restore] could not put the restored settings database in place: " + ec.message());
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

}  // namespace quenzo::backup
