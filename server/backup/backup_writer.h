// The backup writer: a ZIP of the whole data folder, laid out as the host's restore unpacks it
// into a fresh data folder (entries relative to the folder: `data.db`, `storage/...`, the token
// secret and the identity key), written into `backups/` under its final name only once complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "server/db/store.h"

namespace qz::backup {

struct BackupArchive {
  std::string file_name;   // inside `backups/`
  std::string created_at;  // ISO form with "T", UTC
  // Records per area the backup screen shows (products, customers, inventory, orders,
  // settings) and `images`, the stored files; counted in the snapshot itself.
  nlohmann::json counts;
  std::int64_t total = 0;  // records of every collection but the system ones
};

// `data.db` goes in as a consistent snapshot (VACUUM INTO on a connection of its own, so writers
// keep going meanwhile); journal companions and `backups/` stay out. Throws std::runtime_error
// with a readable text; nothing is left in `backups/` after a failure.
BackupArchive write_backup(const db::Store& store);

}  // namespace qz::backup
