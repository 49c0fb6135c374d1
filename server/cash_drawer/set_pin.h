// POST /api/cash-drawer/set-pin: stores a member's security PIN as an Argon2id hash.
#pragma once

#include "server/api/routes.h"

namespace qz::cash_drawer {

void add_set_pin_route(api::Routes& routes);

}  // namespace qz::cash_drawer
