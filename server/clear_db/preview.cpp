// POST /api/admin/clear-db/preview: how many records clearing each named category would delete.
#include "server/clear_db/clear_db.h"
#include "server/clear_db/selection.h"

namespace qz::clear_db {

void add_preview_route(api::Routes& routes, const Registry& registry) {
  // The handler keeps this pointer and reads the registry at each request, so the registry must
  // outlive the routes.
  const Registry* r = &registry;
  routes.add("POST", "/api/admin/clear-db/preview", api::TxMode::Read,
             [r](api::RouteContext& rc) -> http::Response {
               if (auto refused = refuse_non_admin(rc)) return *refused;
               auto read = read_selection(rc.body, *r);
               // The result holds either a refusal or a selection; returning the refusal here is
               // what lets `std::get` below succeed.
               if (auto* refused = std::get_if<http::Response>(&read)) return *refused;
               long long total = 0;
               // A statement of its own, so `total` is filled in before the answer reads it.
               auto counts =
                   count_selection(rc.conn, *rc.store.schema(), std::get<Selection>(read), total);
               return http::Response::json(200, {{"counts", counts}, {"total", total}});
             });
}

// Both routes get the same registry, so they work from the same categories.
void add_routes(api::Routes& routes, const Registry& registry) {
  add_preview_route(routes, registry);
  add_execute_route(routes, registry);
}

}  // namespace qz::clear_db
