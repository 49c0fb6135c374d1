// The fiscal-exercise and restore-safety routes:
//   POST /api/admin/exercise/preview            the active exercise, what blocks a rollover
//   POST /api/admin/exercise/resolve-blockers   completes open orders, closes open sessions
//   POST /api/admin/exercise/rollover           archives the active exercise, opens the next
//   POST /api/admin/exercise/review-start       records a restore grant for opening a review
//   POST /api/admin/backup/verify-pin           checks the caller's PIN, grants a restore
//   POST /api/admin/backup/restore-grant/consume   (superuser) uses up the newest grant
//   POST /api/admin/review-mode                 (superuser) the read-only switch of a review
#pragma once

#include "server/api/routes.h"
#include "server/exercise/registry.h"
#include "server/exercise/restore_grants.h"
#include "server/exercise/review_mode.h"

namespace qz::exercise {

struct Services {
  Registry& registry;
  ReviewMode& review;
  RestoreGrants& grants;
};

// The process's registry, switch and grants.
Services process_services();

void add_routes(api::Routes& routes, Services services = process_services());

// Each route file's part.
void add_preview_route(api::Routes& routes, Services services);
void add_resolve_blockers_route(api::Routes& routes, Services services);
void add_rollover_route(api::Routes& routes, Services services);
void add_verify_pin_route(api::Routes& routes, Services services);
void add_restore_grant_routes(api::Routes& routes, Services services);
void add_review_mode_route(api::Routes& routes, Services services);

}  // namespace qz::exercise
