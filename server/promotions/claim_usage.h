// Promotion routes: claiming one use of a promotion, counted in the same transaction that
// checks its limits, so parallel tills never exceed them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::promotions {

// One use of a promotion; the ids are text or null.
struct Claim {
  std::string promotion_id;
  nlohmann::json customer_id = nullptr;
  nlohmann::json session_id = nullptr;
  nlohmann::json order_id = nullptr;
};

// 200 with {usageCount, usageId} (and `duplicate` when the order already holds a use), or 409
// with the refusal's `error`; a refusal writes nothing.
struct ClaimOutcome {
  int status;
  nlohmann::json body;
};
ClaimOutcome claim_usage(db::WriteContext& ctx, const db::Store& store, const Claim& claim);

void add_routes(api::Routes& routes);
// Keeps `usage_count` for the claim: other writers may not change it.
void add_hooks(db::Hooks& hooks);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::promotions
