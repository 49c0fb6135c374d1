#pragma once
// Deletes log files older than seven days so that months of running never fill the disk: at
// start and then twelve hours after the end of each pass, from both log folders.

#include <chrono>
#include <filesystem>
#include <vector>

namespace quenzo {

inline constexpr std::chrono::seconds kLogMaxAge{604800};
inline constexpr std::chrono::seconds kLogCleanupPause{43200};

// The data root's logs, then the application's log folder (where quenzo.log lives).
std::vector<std::filesystem::path> log_cleanup_folders();

// One pass: every file (any name, any depth, links not followed) whose last change is more than
// kLogMaxAge whole seconds before now is deleted; folders stay, a future time is kept.
void clean_log_folders(const std::vector<std::filesystem::path>& folders,
                       std::chrono::system_clock::time_point now);

// Starts the detached thread that runs a pass at once and then after every pause.
void spawn_log_cleanup();

}  // namespace quenzo
