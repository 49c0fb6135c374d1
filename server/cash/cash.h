// Cash registers and their ledger. Every movement moves its registers inside its own write, so a
// register's balance is always its initial balance plus its ins minus its outs, whichever
// terminal wrote them; nobody writes a balance or a total directly.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::cash {

// The money hooks on `cash_transactions`, the read-only figures and the delete guard of
// `cash_registers`.
void add_hooks(db::Hooks& hooks);
// POST /api/cash/tx-summary.
void add_routes(api::Routes& routes);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::cash
