// Sales report, owner analytics and closures, computed where the data lives:
//   POST /api/reports/sales     {from, to, registerId, userName, methods, buckets, lines}
//                               -> the report's figures (reports.z_report.view)
//   POST /api/analytics/owner   {start, end, registerId, userId, method}
//                               -> the owner's figures (analytics.owner.view, dashboard.view
//                                  or reports.z_report.view)
//   POST /api/reports/closures  {from, to, registerId, userName, methods, openingCash,
//                                closingCash} -> the saved `zreport_snapshots` record
//                               (reports.z_report.closures.manage)
// A closure is the server's own figures at save time and never changes afterwards. Its expected
// cash is the drawer's (opening + cash in − cash out, server/cash/drawer.h); what came in by card
// and app is stored beside it as takings by method. The sales figures' `openingFloat` is what the
// shifts opened in the range counted into their drawers (the first shift of each register); their
// opening movements stay out of every other figure, so the float counts once, as the opening
// cash, which is the closure's unless `openingCash` is sent (another value needs
// cash.opening_balance.edit).
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::reports {

void add_routes(api::Routes& routes);
void add_hooks(db::Hooks& hooks);

// What a new fiscal exercise resets of this domain.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::reports
