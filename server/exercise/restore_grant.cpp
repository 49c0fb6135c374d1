// The restore grant's two ends: the review start records one for the member opening a review
// (that restore asks for no PIN), and the host consumes the newest before any restore.
#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

void add_restore_grant_routes(api::Routes& routes, Services services) {
  RestoreGrants* grants = &services.grants;
  routes.add("POST", "/api/admin/exercise/review-start", api::TxMode::None,
             [grants](api::RouteContext& rc) -> Response {
               if (auto refused = refuse_without(rc, "settings.exercise.manage")) return *refused;
               if (rc.superuser() || !rc.auth.is_object()) return refusal(403, "forbidden");
               grants->grant(rc.auth.value("id", ""));
               return Response::json(200, {{"ok", true}});
             });
  routes.add("POST", "/api/admin/backup/restore-grant/consume", api::TxMode::None,
             [grants](api::RouteContext& rc) -> Response {
               if (!rc.superuser()) return refusal(403, "forbidden");
               auto member = grants->consume();
               if (!member) return refusal(403, "restore_not_granted");
               return Response::json(200, {{"memberId", *member}});
             });
}

}  // namespace qz::exercise
