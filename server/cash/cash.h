// Cash registers and their ledger. Every movement moves its registers inside its own write, so a
// register's totals are always its ins and its outs, and its balance its initial balance plus
// its cash ins minus its cash outs (the drawer, server/cash/drawer.h), whichever terminal wrote
// them; nobody writes a balance or a total directly.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::cash {

// The money hooks on `cash_transactions`, the read-only figures and the delete guard of
// `cash_registers`.
void add_hooks(db::Hooks& hooks);
// Hides a register's cash and totals from members without cash.view (register_reads.cpp).
void add_register_visibility();
// Refuses a write that would take a register's cash below zero (409 `register_negative`, with
// the figures the question shows: `currentBalance`, `amount`, `resultingBalance`) unless the
// request itself sets `negative_confirmed` (stored with the record, as the member's yes). `before`
// and `after` are the movement as stored and as it will be (null for none); a write that leaves a
// register as high as it was, or at 0 or above, passes.
void confirm_below_zero(const db::HookContext& hc, const nlohmann::json& before,
                        const nlohmann::json& after);
// POST /api/cash/tx-summary.
void add_routes(api::Routes& routes);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::cash
