#include "server/backup/backup_prepare.h"

#include "server/access/permissions.h"
#include "server/backup/backup_writer.h"
#include "server/core/log.h"

namespace qz::backup {

using api::json;
using http::Response;

namespace {

Response prepare(api::RouteContext& rc) {
  // The year-end rollover and the review take a backup for members who manage exercises.
  if (!access::holds(rc.conn, rc.auth, "settings.backup.create") &&
      !access::holds(rc.conn, rc.auth, "settings.exercise.manage"))
    return Response::json(403, {{"error", "forbidden"}});
  BackupArchive archive;
  try {
    archive = write_backup(rc.store);
  } catch (const std::exception& e) {
    log::error(std::string("backup failed: ") + e.what());
    return Response::json(500, {{"error", "backup_failed"}, {"message", e.what()}});
  }
  return Response::json(200, describe(archive));
}

}  // namespace

json describe(const BackupArchive& archive) {
  json answer = json::object();
  answer["backupFile"] = archive.file_name;
  answer["createdAt"] = archive.created_at;
  answer["pbVersion"] = kDataServerVersion;
  answer["counts"] = archive.counts;
  answer["total"] = archive.total;
  return answer;
}

void add_routes(api::Routes& routes) {
  // No transaction: the snapshot reads on a connection of its own, and the writer keeps serving
  // sales while the archive is zipped.
  routes.add("POST", "/api/admin/backup/prepare", api::TxMode::None, prepare);
}

}  // namespace qz::backup
