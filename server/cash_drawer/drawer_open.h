// The manual drawer opening, one `drawer_open_logs` row per request:
//   POST /api/cash-drawer/open-request {pin, reason, cashRegister} -> {logId} (row `pending`)
//   POST /api/cash-drawer/finalize {logId, success, error} -> {ok} (row `success` or
//        `hardware_error`; 409 `not_pending` unless it is the caller's own pending row)
// Refusals (403 `denied_permission`, `no_pin_configured`, `invalid_pin`; 429 `pin_locked`) are
// logged too, by a write of their own.
#pragma once

#include "server/api/routes.h"

namespace qz::cash_drawer {

void add_open_routes(api::Routes& routes);

}  // namespace qz::cash_drawer
