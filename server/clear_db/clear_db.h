// Clearing chosen business data, for members holding settings.data.clear:
//   POST /api/admin/clear-db/preview {categories, preset?} -> {counts, total}   (read only)
//   POST /api/admin/clear-db/execute {categories, preset?, backup, confirm: "CLEAR", pin?}
//        -> {ok, total, counts, backupName?, backup?}
// The execute takes the backup first when asked, then deletes everything in one transaction,
// writes one admin_audit_logs row and ends every realtime stream so terminals reload.
#pragma once

#include "server/api/routes.h"
#include "server/clear_db/categories.h"

namespace qz::clear_db {

void add_routes(api::Routes& routes, const Registry& registry = clear_db::registry());

// Each route file's part.
void add_preview_route(api::Routes& routes, const Registry& registry);
void add_execute_route(api::Routes& routes, const Registry& registry);

}  // namespace qz::clear_db
