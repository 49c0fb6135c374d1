// Schema files of the migrations folder, applied in name order, each once.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/db/store.h"

namespace qz::records {

struct MigrationReport {
  std::vector<std::string> applied;
};

// Applies the pending files; a missing folder applies nothing. Throws std::runtime_error naming
// the file that failed; files before it stay applied, the failing one leaves no trace.
MigrationReport apply_migrations(db::Store& store, const std::filesystem::path& folder);

// Code a schema file names under `steps` (after its collections and seed records), inside the
// file's transaction: what JSON alone cannot say, such as seeding an account from installation
// settings. Registered before migrations run; a file naming an unknown step fails.
using MigrationStep = std::function<void(db::WriteContext&, db::Store&, const schema::Schema&)>;
void add_migration_step(const std::string& name, MigrationStep step);

}  // namespace qz::records
