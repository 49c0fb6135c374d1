/*
 * Copies the data of the per-user folder into a staging folder beside the executable and renames
 * that into place as the portable folder. run_migration_step is the gate: it declines after three
 * recorded failures, for an unwritable folder or when the data-server port answers, and otherwise
 * calls migrate_legacy_data and clears or raises the counter file by its outcome.
 * migrate_legacy_data takes the lock, removes old staging, lists the files, checks the space,
 * copies, stamps, syncs and switches, in that order. The portable name appears only with the
 * rename, so a failure before it leaves no half-filled data root.
 */
#include "src/data_root/migration.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/paths.h"
#include "src/data_root/stamp.h"

namespace quenzo {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "app_lib::paths";
// A lock older than this is taken for one left by a run that died; at exactly 1800 s it still
// counts as held.
constexpr auto kStaleLockAge = std::chrono::seconds(1800);
// Three tries with a pause between them, so one file waits at most 2 x 250 ms.
constexpr int kCopyTries = 3;
constexpr auto kCopyPause = std::chrono::milliseconds(250);

// The files the AppData root may hold beside pb_data, in the order they are copied.
constexpr std::string_view kFixedFiles[] = {"quenzo_settings.db",         "quenzo_settings.db-wal",
                                            "quenzo_settings.db.pending", "app_mode.json",
                                            "cloud_config.json",          "auto_backup.json",
                                            "auto_backup_last.json",      "exercise_review.json"};

std::string text_of(const fs::path& p) { return platform::to_valid_utf8(p.string()); }

// One file to copy. relative is its path below the per-user folder and becomes its path below
// staging; size is read while listing and feeds the space check, the stamp and the log lines.
struct CopyItem {
  fs::path source;
  std::string relative;  // with "/" separators
  std::uint64_t size = 0;
};

// Removes the lock on every way out of the migration once it is held.
class LockFile {
 public:
  // Does not create the file: build this only after creating the lock, or the destructor deletes
  // one that belongs to another run.
  explicit LockFile(fs::path path) : path_(std::move(path)) {}
  ~LockFile() { ::unlink(path_.c_str()); }
  // A copy would unlink twice, and the second unlink could hit a lock that another process has
  // taken in the meantime.
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  fs::path path_;
};

// Works for files and, with O_DIRECTORY, for folders; on Linux a read-only handle is enough for
// fsync.
bool fsync_path(const fs::path& p, int flags) {
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Copies one file and makes it durable; answers the errno of the failure, 0 on success.
int copy_durably(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Overwriting is needed for the retries, since a failed try may leave a partial target behind.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  // 0 means success to the caller, so an error without a number of its own becomes EIO.
  if (ec) return ec.value() ? ec.value() : EIO;
  if (!fsync_path(to, O_RDONLY)) return errno ? errno : EIO;
  return 0;
}

// Errors that may pass by themselves, such as a file that is in use for a moment. Others, such as
// a full disk, end the copying at once.
bool retryable(int err) { return err == EACCES || err == EPERM || err == EBUSY || err == ETXTBSY; }

// Lists the fixed files first and then the regular files below pb_data. Folders are not listed, so
// an empty one is not recreated in the portable folder.
std::vector<CopyItem> list_copy_items(const fs::path& app_data) {
  std::vector<CopyItem> items;
  std::error_code ec;
  for (const auto name : kFixedFiles) {
    const fs::path source = app_data / name;
    // status follows links, so a link to a regular file is accepted under a fixed name; the walk
    // below uses symlink_status and leaves links out.
    const auto st = fs::status(source, ec);
    if (ec || !fs::is_regular_file(st)) continue;
    const auto size = fs::file_size(source, ec);
    if (ec) continue;
    items.push_back({source, std::string(name), size});
  }
  const fs::path pb_data = app_data / "pb_data";
  if (!fs::is_directory(pb_data, ec)) return items;
  fs::recursive_directory_iterator it(pb_data, fs::directory_options::skip_permission_denied, ec);
  if (ec) return items;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    // Taken relative to app_data and not to pb_data, so the first part stays:
    // app_data/pb_data/data.db gives "pb_data/data.db", the form the tests below compare with.
    const std::string relative = entry.lexically_relative(app_data).generic_string();
    // The data server's own backups stay behind, and shared-memory files are rebuilt on open.
    if (relative == "pb_data/backups") {
      // Keeps the next increment from descending into the folder.
      it.disable_recursion_pending();
      continue;
    }
    if (relative.starts_with("pb_data/backups/") || relative.ends_with("-shm")) continue;
    std::error_code st_ec;
    const auto st = fs::symlink_status(entry, st_ec);
    if (st_ec || !fs::is_regular_file(st)) continue;
    const auto size = fs::file_size(entry, st_ec);
    if (st_ec) continue;
    items.push_back({entry, relative, size});
  }
  return items;
}

// Call this with the lock held: it deletes staging folders by name, including one that a run at
// work would still need.
void remove_orphaned_staging(const fs::path& exe_folder) {
  std::error_code ec;
  fs::directory_iterator it(exe_folder, ec);
  if (ec) return;
  // Collected first and deleted afterwards, so the folder does not change while it is being
  // listed.
  std::vector<fs::path> orphans;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code st_ec;
    // The prefix ends in an underscore, so data.mig.lock does not match it. Files and links that
    // do match are kept by the folder check.
    if (it->path().filename().string().starts_with(kStagingPrefix) &&
        fs::is_directory(fs::symlink_status(it->path(), st_ec))) {
      orphans.push_back(it->path());
    }
  }
  for (const auto& dir : orphans) {
    log_info(kTarget,
             fmt::format("[paths][migrate] removing orphaned staging dir {}", text_of(dir)));
    std::error_code rm_ec;
    fs::remove_all(dir, rm_ec);
  }
}

// fsyncs every folder below (and including) root, so the renamed tree is on disk as a whole.
void fsync_tree_folders(const fs::path& root) {
  // Syncing a file covers its content; its name is an entry of the folder above, which needs a
  // sync of its own.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code st_ec;
    if (fs::is_directory(fs::symlink_status(it->path(), st_ec))) {
      fsync_path(it->path(), O_RDONLY | O_DIRECTORY);
    }
  }
  fsync_path(root, O_RDONLY | O_DIRECTORY);
}

}  // namespace

std::uint32_t read_failure_count(const fs::path& exe_folder) {
  std::ifstream in(exe_folder / kMigrationFailedName, std::ios::binary);
  if (!in) return 0;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so counts as
  // 0.
  const auto doc = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (!doc.is_object()) return 0;
  const auto it = doc.find("attempts");
  if (it == doc.end()) return 0;
  // The parser stores 2 as unsigned and -1 as signed, hence the two branches. 3.0 is a float and
  // falls through to 0, as does a string; 99999999999 does not fit 32 bits and also gives 0.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    return v > UINT32_MAX ? 0 : static_cast<std::uint32_t>(v);
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    return v < 0 || v > UINT32_MAX ? 0 : static_cast<std::uint32_t>(v);
  }
  return 0;
}

void record_migration_failure(const fs::path& exe_folder, std::uint32_t attempt,
                              std::string_view error, const platform::PlatformFacts& facts) {
  const nlohmann::json record = {{"attempts", attempt},
                                 {"last_at", platform::unix_seconds(facts.now())},
                                 {"last_error", std::string(error)}};
  (void)write_json_atomic(exe_folder / kMigrationFailedName, record);
  // The same three at which run_migration_step declines, so the Error line marks the last attempt
  // it will make.
  if (attempt == 3) {
    log_error(kTarget, fmt::format("[paths][migrate] giving up after {} attempts. Last error: {}",
                                   attempt, error));
  } else {
    log_warn(kTarget, fmt::format("[paths][migrate] attempt {} failed: {}", attempt, error));
  }
}

MigrationResult run_migration_step(const fs::path& exe_folder, const fs::path& portable,
                                   const fs::path& app_data, const platform::PlatformFacts& facts) {
  const std::uint32_t count = read_failure_count(exe_folder);
  // Counts 0 to 2 allow another attempt. Deleting the counter file brings the count back to 0, as
  // the message says.
  if (count >= 3) {
    return {false, fmt::format("migration has failed {} times; not retrying (delete {} to retry)",
                               count, text_of(exe_folder / kMigrationFailedName))};
  }
  // This refusal and the one for the port return before anything is copied and leave the counter
  // as it is.
  if (auto failure = write_probe(exe_folder)) return {false, *failure};
  // A data server that serves the old folder may be writing to it while we copy.
  if (facts.loopback_port_answers(kDataServerPort, std::chrono::milliseconds(400))) {
    return {false, "something is already serving 127.0.0.1:8090 \xE2\x80\x94 deferring migration"};
  }
  // From here every failure counts as an attempt, also one caused by another run's lock.
  auto result = migrate_legacy_data(exe_folder, portable, app_data, facts);
  if (result.ok) {
    std::error_code ec;
    fs::remove(exe_folder / kMigrationFailedName, ec);
  } else {
    record_migration_failure(exe_folder, count + 1, result.text, facts);
  }
  return result;
}

MigrationResult migrate_legacy_data(const fs::path& exe_folder, const fs::path& portable,
                                    const fs::path& app_data,
                                    const platform::PlatformFacts& facts) {
  const fs::path lock_path = exe_folder / kMigrationLockName;
  struct stat lock_st {};
  // The age is measured against facts.now(), so a lock dated in the future has a negative age and
  // is not stolen.
  if (::stat(lock_path.c_str(), &lock_st) == 0) {
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(lock_st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(lock_st.st_mtim.tv_nsec)));
    if (facts.now() - modified > kStaleLockAge) {
      log_warn(kTarget, fmt::format("[paths][migrate] stealing a stale migration lock at {}",
                                    text_of(lock_path)));
      ::unlink(lock_path.c_str());
    }
  }
  // O_EXCL makes the check and the creation one step: if the file exists, open fails with EEXIST
  // and leaves it alone. The file's existence is the lock, so the handle can be closed at once.
  const int lock_fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (lock_fd < 0) {
    return {false, fmt::format("another instance is migrating ({}): {}", text_of(lock_path),
                               std::strerror(errno))};
  }
  ::close(lock_fd);
  // Built only now, so that the return above leaves another run's lock in place.
  const LockFile lock(lock_path);

  remove_orphaned_staging(exe_folder);

  const auto items = list_copy_items(app_data);
  if (items.empty()) return {false, "nothing to migrate"};

  std::uint64_t total = 0;
  for (const auto& item : items) total += item.size;
  // A tenth on top, in whole bytes: 3200 bytes need 3200 + 320 = 3520.
  const std::uint64_t need = total + total / 10;
  // When the free space is unknown the check is skipped and the copy is tried anyway.
  if (const auto free = facts.free_bytes(exe_folder.string()); free && *free < need) {
    return {false,
            fmt::format("not enough free space: need ~{} MB, have {} MB", need >> 20, *free >> 20)};
  }

  const std::uint64_t t = platform::unix_seconds(facts.now());
  // Staging lies in the same folder as the executable, where the portable folder also belongs,
  // since a rename cannot cross file systems.
  const fs::path staging = exe_folder / fmt::format("{}{}", kStagingPrefix, t);
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) return {false, fmt::format("create staging: {}", ec.message())};

  log_info(kTarget, fmt::format("[paths][migrate] copying {} files ({} MB) from {} \xE2\x86\x92 {}",
                                items.size(), total >> 20, text_of(app_data), text_of(portable)));
  const auto started = std::chrono::steady_clock::now();

  // Once staging exists, failures return through here, so that no partial copy stays behind.
  const auto fail = [&staging](std::string text) {
    std::error_code rm_ec;
    fs::remove_all(staging, rm_ec);
    return MigrationResult{false, std::move(text)};
  };

  for (const auto& item : items) {
    const fs::path target = staging / fs::path(item.relative);
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(fmt::format("create {}: {}", text_of(target.parent_path()), ec.message()));
    std::string failure;
    for (int attempt = 1; attempt <= kCopyTries; ++attempt) {
      const int err = copy_durably(item.source, target);
      if (err == 0) {
        // Drops the text of an earlier try; otherwise a file copied at the second try would still
        // be reported as failed.
        failure.clear();
        break;
      }
      failure = fmt::format("copy {} \xE2\x86\x92 {}: {}", text_of(item.source), text_of(target),
                            std::strerror(err));
      // No pause after the last try, nor for an error that waiting will not cure.
      if (!retryable(err) || attempt == kCopyTries) break;
      std::this_thread::sleep_for(kCopyPause);
    }
    if (!failure.empty()) return fail(failure);
  }

  // Written into staging, so that the stamp arrives together with the data in the one rename.
  write_data_stamp(staging, StampMigration{app_data, items.size(), total}, facts);
  // Must come before the rename: after a power cut the new name could otherwise lead to a tree
  // with entries missing.
  fsync_tree_folders(staging);
  // Linux rename() would replace an empty folder at the target; the switch must never do that.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, portable.c_str(), RENAME_NOREPLACE) != 0) {
    // Saved first, because removing the staging folder in fail may change errno.
    const int err = errno;
    return fail(
        fmt::format("could not switch {} into place: {}", text_of(staging), std::strerror(err)));
  }
  // The rename changed the entries of this folder, so it needs a sync as well.
  fsync_path(exe_folder, O_RDONLY | O_DIRECTORY);

  // Written only after the switch, so it never announces a move that did not happen. The data is
  // already in place, so the outcome of this write does not alter the result.
  const nlohmann::json note = {
      {"at", t},
      {"moved_to", text_of(portable)},
      {"note",
       "Quenzo now stores its data beside the executable. This folder is kept as a backup."},
      {"schema", 1}};
  (void)write_json_atomic(app_data / kMigratedNoteName, note);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string summary = fmt::format("migrated {} files ({} MB) from AppData in {:.1f}s",
                                          items.size(), total >> 20, seconds);
  log_info(kTarget, fmt::format("[paths][migrate] {}", summary));
  return {true, summary};
}

}  // namespace quenzo
