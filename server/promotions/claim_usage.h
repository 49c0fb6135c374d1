// Promotion routes: claiming one use of a promotion, counted in the same transaction that
// checks its limits, so parallel tills never exceed them.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::promotions {

void add_routes(api::Routes& routes);
// Keeps `usage_count` for the claim: other writers may not change it.
void add_hooks(db::Hooks& hooks);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::promotions
