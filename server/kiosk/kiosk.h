// Kiosk orders and the orders that come from outside the till. A kiosk member creates pending
// kiosk orders only; a till approves one by creating its `KIOSK` order, which marks the kiosk
// order approved in the same transaction, so two tills (or an approval racing a cancel) give one
// order. An online order becomes one till order, and its queue row is handled once.
#pragma once

#include "server/db/hooks.h"

namespace qz::kiosk {

// Registered before the orders domain's hooks: an approval may set the order's figures, which the
// orders hooks then cost.
void add_hooks(db::Hooks& hooks);

}  // namespace qz::kiosk
