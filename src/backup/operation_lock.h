#pragma once
// One backup or restore at a time in this process: a restore replacing pb_data under a backup
// that reads it (or two restores moving the same folders) would lose data.

#include <mutex>
#include <string_view>

namespace quenzo::backup {

inline constexpr std::string_view kBusyText =
    "backup_busy: Another backup or restore is running. Try again when it has finished.";

// Owns the lock when no other operation runs; otherwise holds nothing.
std::unique_lock<std::mutex> try_operation_lock();
// Waits for a running operation to end (the exit backup waits for a restore in progress).
std::unique_lock<std::mutex> wait_operation_lock();

}  // namespace quenzo::backup
