/*
 * Two routes share one store of grants: a member with settings.manage records a grant under their
 * own id, and the superuser later consumes one and learns whose it was. A consume that finds no
 * grant to use is answered with 403 cloud_link_not_granted, so the member's request has to come
 * first.
 */
#include "server/settings/cloud_link_grant.h"

#include "server/exercise/admin_common.h"

namespace qz::settings {

exercise::RestoreGrants& cloud_link_grants() {
  // Built once on the first call, even when requests race, so both routes reach the same object.
  static exercise::RestoreGrants grants;
  return grants;
}

void add_cloud_link_routes(api::Routes& routes) {
  routes.add("POST", "/api/settings/cloud-link/grant", api::TxMode::None,
             [](api::RouteContext& rc) -> http::Response {
               // The superuser is turned away here, so a grant is recorded only for a signed-in
               // member.
               if (rc.superuser() || !rc.auth.is_object())
                 return exercise::refusal(403, "forbidden");
               if (auto refused = exercise::refuse_without(rc, "settings.manage")) return *refused;
               cloud_link_grants().grant(rc.auth.value("id", ""));
               return http::Response::json(200, {{"ok", true}});
             });
  routes.add("POST", "/api/settings/cloud-link/grant/consume", api::TxMode::None,
             [](api::RouteContext& rc) -> http::Response {
               if (!rc.superuser()) return exercise::refusal(403, "forbidden");
               auto member = cloud_link_grants().consume();
               if (!member) return exercise::refusal(403, "cloud_link_not_granted");
               return http::Response::json(200, {{"memberId", *member}});
             });
}

}  // namespace qz::settings
