// The drawer's shifts, one `cash_sessions` record each, written only by these routes, each in one
// write transaction:
//   POST /api/cash/sessions/open {registerId, openingBalance, reason?} -> {session}
//        right cash.opening_balance.edit; the float is the cash counted in the drawer, and the
//        register moves by what it differs from the register's cash (the shift's opening
//        movement, none when they agree): with a reason (to or from the safe) a movement of the
//        day, without one the shift's `opening_difference`; 409 `session_open` while the
//        register has an open session.
//   POST /api/cash/sessions/movement {sessionId, direction ("in"|"out"), amount, reason}
//        -> {movement, figures}; right cash.transaction.create; 409 `session_closed`.
//   POST /api/cash/sessions/figures {sessionId} -> {session, figures} (read only); right
//        cash.view, cash.opening_balance.edit or cash.shift.close.
//   POST /api/cash/sessions/close {sessionId, countedCash} -> {session}
//        right cash.shift.close; stores the expected cash, the count, their difference, the
//        orders still pending and the Z snapshot; 409 `session_closed` when closed already.
// Amounts are numbers of at least 0 (a movement's more than 0); anything else is 400
// `invalid_amount`.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/api/routes.h"
#include "server/cash/shift_cash.h"
#include "server/exercise/registry.h"

namespace qz::cash {

using nlohmann::json;

void add_session_routes(api::Routes& routes);

// Closes an open session inside `write`, with `counted_cents` as the count (the expected cash
// when none is given); answers the stored record. `closer` is the member who closes, or null.
json close_session(db::WriteContext& write, const db::Store& store, const json& session,
                   std::optional<int64_t> counted_cents, const json& closer);

// What a rollover does to the shifts: open ones block it and "Complete & Close All" closes them
// at their expected cash; closed ones are reset with the ledger.
void add_session_exercise_steps(exercise::Registry& registry);

}  // namespace qz::cash
