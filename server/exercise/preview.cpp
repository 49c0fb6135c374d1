// POST /api/admin/exercise/preview: the active exercise, the open activity that blocks a
// rollover, and how many operational records a rollover resets.
#include <map>

#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

namespace {

// Counts per blocker key; `heldOrders` and `openSessions` are always answered.
std::map<std::string, long long> open_activity(db::Connection& conn, const schema::Schema& s,
                                               const Registry& registry) {
  std::map<std::string, long long> out{{"heldOrders", 0}, {"openSessions", 0}};
  // Blockers that share a key are added up: two with 3 and 2 open rows answer 5. One whose
  // collection does not exist adds 0.
  for (const auto& b : registry.blockers())
    out[b.key] += count_rows(conn, s, b.collection, b.where);
  return out;
}

}  // namespace

void add_preview_route(api::Routes& routes, Services services) {
  // The handler outlives this call and `services` is a local copy, so it keeps the registry's
  // address. The registry must live as long as the routes; it is read at each request.
  Registry* registry = &services.registry;
  routes.add("POST", "/api/admin/exercise/preview", api::TxMode::Read,
             [registry](api::RouteContext& rc) -> Response {
               if (auto refused = refuse_without(rc, "settings.exercise.manage")) return *refused;
               auto s = rc.store.schema();
               auto active = active_exercise(rc.conn, *s);
               json preflight = json::object();
               bool ok = true;
               for (const auto& [key, n] : open_activity(rc.conn, *s, *registry)) {
                 preflight[key] = n;
                 ok = ok && n == 0;
               }
               // Set after the loop, so `ok` is the verdict even if a blocker used that name as
               // its key.
               preflight["ok"] = ok;
               // Carried collections are left out, though a rollover empties those the user
               // chooses not to keep.
               long long total = 0;
               for (const auto& c : registry->resets()) total += count_rows(rc.conn, *s, c);
               // Without an active exercise both the id and the name are "", and the counts are
               // answered all the same.
               return Response::json(200, {{"activeId", active ? active->value("id", "") : ""},
                                           {"activeName", active ? exercise_name(*active) : ""},
                                           {"preflight", preflight},
                                           {"total", total}});
             });
}

}  // namespace qz::exercise
