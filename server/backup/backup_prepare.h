// POST /api/admin/backup/prepare: writes the backup archive into the data folder's backups/
// and answers its name, time, the server's version and the record counts, for the host to wrap
// into a backup file.
#pragma once

#include "server/api/routes.h"
#include "server/backup/backup_writer.h"

namespace qz::backup {

// The version this data server reports in backups (`pbVersion`).
inline constexpr const char* kDataServerVersion = "1.0.0";

// The prepare route's answer for a written archive: backupFile, createdAt, pbVersion, counts,
// total; the host wraps any such answer into a backup file.
nlohmann::json describe(const BackupArchive& archive);

void add_routes(api::Routes& routes);

}  // namespace qz::backup
