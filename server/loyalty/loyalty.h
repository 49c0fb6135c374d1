// Loyalty points, kept by the server alone:
//   POST /api/loyalty/authorize-redeem {customerId, orderId, points} -> {points, value, expiresAt}
//   POST /api/loyalty/release-redeem   {orderId} -> {released}
//   POST /api/loyalty/adjust           {customerId, points, reason, pin?} -> {points}
//   POST /api/loyalty/rebuild          {customerId} -> the customer's five loyalty fields
// An order turning paid books its redemption and earns once; a cancel or refund reverses both.
// Jobs: points expire daily, lapsed holds go every five minutes.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"
#include "server/jobs/scheduler.h"

namespace qz::loyalty {

void add_routes(api::Routes& routes);
void add_hooks(db::Hooks& hooks);
// The loyalty_settings row: its counted version and its minimums.
void add_settings_hooks(db::Hooks& hooks);
void add_jobs(jobs::Scheduler& jobs);

// Books the order's redemption (once) as the sale is written, paid now or on account: the
// points and value the order carries (or, carrying none, what its hold holds), debited from the
// customer's balance less what other orders hold, and drops the hold. A hold that lapsed or was
// released does not matter; points no longer there throw 409 `points_unavailable`.
void book_redemption(db::WriteContext& ctx, const db::Store& store, const nlohmann::json& order,
                     const std::string& user_name);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::loyalty
