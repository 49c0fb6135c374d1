// Expenses: each one is paid out of one register by its method and mirrored by one "expense"
// movement of the ledger, written, moved and removed with the expense in its own transaction; the
// server stamps the author and the edit marks and keeps each expense's history.
//   POST /api/expenses/summary   {from, to, categoryId, sourceId, createdBy, attachment, search,
//                                 todayFrom, todayTo, monthFrom, monthTo}
//                                -> {total, count, average, today, month,
//                                    largestCategory: {categoryId, total}}
//   GET  /api/expenses/creators  -> {creators: [name, ...]}
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::expenses {

void add_hooks(db::Hooks& hooks);
void add_routes(api::Routes& routes);

// What a new fiscal exercise resets, carries and reopens of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::expenses
