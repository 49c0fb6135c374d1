// Schema files of the migrations folder, applied in name order, each once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/db/store.h"

namespace qz::schema {

struct MigrationReport {
  std::vector<std::string> applied;
};

// Applies the pending files; a missing folder applies nothing. Throws std::runtime_error naming
// the file that failed; files before it stay applied, the failing one leaves no trace.
MigrationReport apply_migrations(db::Store& store, const std::filesystem::path& folder);

}  // namespace qz::schema
