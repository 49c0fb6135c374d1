// Kiosk orders and the orders that come from outside the till. A kiosk member creates pending
// kiosk orders only; a till approves one by creating its `KIOSK` order, which marks the kiosk
// order approved in the same transaction, so two tills (or an approval racing a cancel) give one
// order, and counts the promotions the guest was given. An online order becomes one till order,
// and its queue row is handled once.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz::kiosk {

// Registered before the orders domain's hooks: an approval may set the order's figures, which the
// orders hooks then cost.
void add_hooks(db::Hooks& hooks);

// The kiosk's submission, deduplicated on the kiosk's id for it:
//   POST /api/kiosk/submit {clientId, order} -> {order, duplicate}
// A retry after a lost answer answers the pending order the first one made.
void add_routes(api::Routes& routes);

}  // namespace qz::kiosk
