// Waiters outlive the orders that name them by plain id, so one that orders name is kept:
//   POST /api/waiters/remove {id} -> {result: "deleted" | "deactivated"}
// deletes the waiter, or deactivates it while orders name it; the plain delete of such a waiter
// is refused.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::waiters {

void add_routes(api::Routes& routes);
void add_hooks(db::Hooks& hooks);
// Waiters and drivers carry into a new exercise unless the user leaves "staff" out.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::waiters
