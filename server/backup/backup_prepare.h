// POST /api/admin/backup/prepare: writes the backup archive into the data folder's backups/
// and answers its name, time, the server's version and the record counts, for the host to wrap
// into a backup file.
#pragma once

#include "server/api/routes.h"

namespace qz::backup {

// The version this data server reports in backups (`pbVersion`).
inline constexpr const char* kDataServerVersion = "1.0.0";

void add_routes(api::Routes& routes);

}  // namespace qz::backup
