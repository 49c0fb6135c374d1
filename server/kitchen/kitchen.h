// Kitchen cards (`kitchen_dispatches`): ids the till makes itself are checked, a member who only
// moves cards changes nothing but their status and archive flag, and an order that is completed,
// cancelled or deleted takes its cards out of the kitchen in the same transaction. The cards are
// kept: they outlive their order, which is why they name it by a plain id.
#pragma once

#include "server/db/hooks.h"

namespace qz::kitchen {

void add_hooks(db::Hooks& hooks);

}  // namespace qz::kitchen
