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

void clean_log_folders(const std::vector<fs::path>& folders,
                       std::chrono::system_clock::time_point now) {
  for (const auto& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code st_ec;
      const auto st = it->symlink_status(st_ec);
      if (st_ec || !fs::is_regular_file(st)) continue;
      const auto modified = fs::last_write_time(it->path(), st_ec);
      if (st_ec) continue;
      const auto modified_sys = std::chrono::file_clock::to_sys(modified);
      if (modified_sys > now) continue;
      const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified_sys);
      if (age <= kLogMaxAge) continue;
      const std::string shown = platform::to_valid_utf8(it->path().string());
      std::error_code rm_ec;
      if (fs::remove(it->path(), rm_ec)) {
        log_info("app_lib", fmt::format("[Cleanup] Deleted expired log file: {}", shown));
      } else if (rm_ec) {
        log_warn("app_lib",
                 fmt::format("[Cleanup] Failed to delete log file {} (may be in use/locked): {}",
                             shown, rm_ec.message()));
      }
    }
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
