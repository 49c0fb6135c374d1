// POST /api/admin/exercise/resolve-blockers {pin}: closes every open row that blocks a rollover
// (open orders completed, open cash sessions closed) in one transaction, through the records
// layer so that the domains' hooks and the other terminals see each change.
#include "server/exercise/admin_common.h"
#include "server/exercise/exercise_routes.h"

namespace qz::exercise {

void add_resolve_blockers_route(api::Routes& routes, Services services) {
  // Kept by address, as the handler outlives this function and its copy of `services`.
  Registry* registry = &services.registry;
  routes.add("POST", "/api/admin/exercise/resolve-blockers", api::TxMode::Write,
             [registry](api::RouteContext& rc) -> Response {
               // The right is checked before the PIN, so a caller without it does not use up PIN
               // attempts.
               if (auto refused = refuse_without(rc, "settings.exercise.manage")) return *refused;
               // Needed before value() below, which throws on anything but an object.
               if (!rc.body.is_object()) return refusal(400, "invalid_request");
               if (auto refused = refuse_pin(rc, rc.body.value("pin", json()))) return *refused;
               auto s = rc.store.schema();
               json resolved = {{"heldOrders", 0}, {"openSessions", 0}};
               // The step writes as the server but carries the signed-in member as `actor`, so a
               // domain's `close` can still tell who asked.
               StepContext step{*rc.write, rc.store, *s, records::Requester{}, rc.auth};
               step.system.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
               for (const auto& b : registry->blockers()) {
                 const schema::Collection* c = s->find(b.collection);
                 if (!c) continue;
                 // The ids are collected before the first row is closed, because closing changes
                 // the very column the query selects by.
                 std::vector<std::string> ids;
                 std::string sql = "SELECT id FROM " + db::quote_identifier(c->name);
                 if (!b.where.empty()) sql += " WHERE " + b.where;
                 auto st = rc.conn.prepare(sql);
                 while (st.step()) ids.push_back(st.text(0));
                 // A blocker's own `close` takes precedence, and `close_with` is then not written.
                 for (const auto& id : ids) {
                   if (b.close)
                     b.close(step, id);
                   else
                     records::update_record(*rc.write, rc.store, *s, *c, id, b.close_with,
                                            step.system);
                 }
                 // Adds to what the key already has: 2 rows from one blocker and 1 from another
                 // answer 3. Keys beyond the two preset ones start at 0.
                 resolved[b.key] = resolved.value(b.key, 0LL) + static_cast<long long>(ids.size());
               }
               json out = resolved;
               out["ok"] = true;
               return Response::json(200, out);
             });
}

}  // namespace qz::exercise
