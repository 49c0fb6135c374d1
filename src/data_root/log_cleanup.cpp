/*
 * Deletes old files from the log folders on a detached background thread. Each round of the loop
 * in spawn_log_cleanup fetches the folder list anew; clean_log_folders drops the entries that are
 * not folders, clean_folder walks the others and clean_expired_file decides on each regular file.
 * File system errors are taken as error codes and end only the step for that file or folder.
 */
#include "src/data_root/log_cleanup.h"

#include <fmt/format.h>

#include <system_error>
#include <thread>

#include "src/core/log.h"
#include "src/data_root/app_folders.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts.h"

namespace quenzo {
namespace fs = std::filesystem;

std::vector<fs::path> log_cleanup_folders() { return {data_root().path / "logs", app_log_dir()}; }

namespace {

void clean_expired_file(const fs::path& file, std::chrono::system_clock::time_point now) {
  std::error_code st_ec;
  const auto modified = fs::last_write_time(file, st_ec);
  if (st_ec) return;
  const auto modified_sys = std::chrono::file_clock::to_sys(modified);
  // A future time leaves here, so the age below is never negative.
  if (modified_sys > now) return;
  // Cut to whole seconds: an age of 604800.9 s counts as 604800 and is kept, 604801 s is deleted.
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified_sys);
  if (age <= kLogMaxAge) return;
  const std::string shown = platform::to_valid_utf8(file.string());
  std::error_code rm_ec;
  // remove answers false without an error when the file is already gone; that case logs nothing.
  if (fs::remove(file, rm_ec)) {
    log_info("app_lib", fmt::format("[Cleanup] Deleted expired log file: {}", shown));
  } else if (rm_ec) {
    log_warn("app_lib",
             fmt::format("[Cleanup] Failed to delete log file {} (may be in use/locked): {}", shown,
                         rm_ec.message()));
  }
}

// Walks one folder to any depth, each folder before its contents, links not followed. A folder
// that cannot be opened or read further is skipped on its own: the rest of the walk goes on.
void clean_folder(const fs::path& folder, std::chrono::system_clock::time_point now) {
  // Folders still to be read. Only one is open at a time, so a deep tree costs entries here and
  // not file handles.
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    const fs::path dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    // A failing increment leaves the iterator at the end, which stops this folder and not the loop
    // over pending.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      std::error_code st_ec;
      // Looks at the link itself, so a link is neither folder nor regular file below and is passed
      // over.
      const auto st = it->symlink_status(st_ec);
      if (st_ec) continue;
      if (fs::is_directory(st)) {
        pending.push_back(it->path());
      } else if (fs::is_regular_file(st)) {
        clean_expired_file(it->path(), now);
      }
    }
  }
}

}  // namespace

void clean_log_folders(const std::vector<fs::path>& folders,
                       std::chrono::system_clock::time_point now) {
  for (const auto& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    clean_folder(folder, now);
  }
}

void spawn_log_cleanup() {
  std::thread([] {
    for (;;) {
      clean_log_folders(log_cleanup_folders(), std::chrono::system_clock::now());
      std::this_thread::sleep_for(kLogCleanupPause);
    }
  }).detach();
}

}  // namespace quenzo
