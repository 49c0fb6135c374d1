/*
 * Bundles references to the process-wide registry, review switch and restore grants, and hands
 * that one bundle to each route group as it registers.
 */
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

Services process_services() { return {registry(), review_mode(), restore_grants()}; }

void add_routes(api::Routes& routes, Services services) {
  add_preview_route(routes, services);
  add_resolve_blockers_route(routes, services);
  add_rollover_route(routes, services);
  add_verify_pin_route(routes, services);
  add_restore_grant_routes(routes, services);
  add_review_mode_route(routes, services);
}

}  // namespace qz::exercise
