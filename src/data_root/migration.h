#pragma once
// Moves the data of the per-user folder into the portable folder beside the executable: once,
// under a lock, through a staging folder that is renamed into place in one step. The per-user
// folder is never changed apart from a note saying where its data went.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/data_root/platform_facts.h"

namespace quenzo {

inline constexpr std::string_view kMigrationLockName = "data.mig.lock";
inline constexpr std::string_view kStagingPrefix = "data.mig_";
inline constexpr std::string_view kMigrationFailedName = ".migration_failed";
inline constexpr std::string_view kMigratedNoteName = "migrated_to.json";
inline constexpr std::uint16_t kDataServerPort = 8090;

// ok: the summary text (the data root is now the portable folder); otherwise the reason.
struct MigrationResult {
  bool ok = false;
  std::string text;
};

// The step the data root resolution runs: honours the failure counter, the write probe and a
// busy data-server port, then migrates and keeps the counter.
MigrationResult run_migration_step(const std::filesystem::path& exe_folder,
                                   const std::filesystem::path& portable,
                                   const std::filesystem::path& app_data,
                                   const platform::PlatformFacts& facts);

// The copy itself, under the lock.
MigrationResult migrate_legacy_data(const std::filesystem::path& exe_folder,
                                    const std::filesystem::path& portable,
                                    const std::filesystem::path& app_data,
                                    const platform::PlatformFacts& facts);

// Writes the counter file with attempt and logs the failure (an Error line at the third).
void record_migration_failure(const std::filesystem::path& exe_folder, std::uint32_t attempt,
                              std::string_view error, const platform::PlatformFacts& facts);

// The count of earlier failed attempts; 0 for a missing or malformed counter file.
std::uint32_t read_failure_count(const std::filesystem::path& exe_folder);

}  // namespace quenzo
