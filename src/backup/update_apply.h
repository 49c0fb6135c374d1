#pragma once
// The swap of a staged update at start-up, before the data server is launched: the kept
// package is verified again, unpacked into a user-only folder, and its top-level entries
// replace those beside the executable. The terminal's data there is never touched.

#include <filesystem>
#include <optional>
#include <string>

#include "src/backup/update_feed.h"

namespace quenzo::backup {

enum class StagedUpdate { None, Applied, Refused };

struct StagedUpdateOutcome {
  StagedUpdate state = StagedUpdate::None;
  std::string error;  // why a staged update was refused (it is then discarded)
};

// `staging` is where install_update left the package; `install_dir` the executable's folder.
// A refused or failed swap leaves `install_dir` as it was and is logged.
StagedUpdateOutcome apply_staged_update(const std::filesystem::path& staging,
                                        const std::filesystem::path& install_dir,
                                        const UpdaterSettings& settings);

// The start-up step: applies what the updater staged in the data root to the running
// executable's folder, with the compiled-in key. Call before the data server is launched.
StagedUpdateOutcome apply_staged_update_at_start(const std::filesystem::path& data_root);

// Entries beside the executable that belong to the terminal, not to the package.
bool is_kept_beside_executable(const std::string& name);

}  // namespace quenzo::backup
