// POST /api/admin/backup/verify-pin {pin}: whether the PIN is the caller's, for the restore
// screen; a right PIN of a member who may restore also grants the host one restore.
#include "server/access/pin.h"
#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

void add_verify_pin_route(api::Routes& routes, Services services) {
  RestoreGrants* grants = &services.grants;
  routes.add(
      "POST", "/api/admin/backup/verify-pin", api::TxMode::Read,
      [grants](api::RouteContext& rc) -> Response {
        if (auto refused = refuse_without(rc, "settings.backup.restore")) return *refused;
        if (!rc.body.is_object()) return refusal(400, "invalid_request");
        if (rc.superuser()) return Response::json(200, {{"ok", false}, {"hasPin", false}});
        std::string member = rc.auth.value("id", "");
        json pin = rc.body.value("pin", json());
        auto check =
            access::check_pin(rc.conn, member, pin.is_string() ? pin.get<std::string>() : "");
        switch (check.outcome) {
          case access::PinOutcome::Ok:
            grants->grant(member);
            return Response::json(200, {{"ok", true}, {"hasPin", true}});
          case access::PinOutcome::Wrong:
            return Response::json(200, {{"ok", false}, {"hasPin", true}});
          case access::PinOutcome::NotSet:
            return Response::json(200, {{"ok", false}, {"hasPin", false}});
          case access::PinOutcome::Locked:
            break;
        }
        return refusal(429, "pin_locked", {{"retryAfterSeconds", check.retry_after_seconds}});
      });
}

}  // namespace qz::exercise
