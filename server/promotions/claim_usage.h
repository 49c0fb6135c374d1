// Promotion routes: claiming one use of a promotion, counted in the same transaction that
// checks its limits, so parallel tills never exceed them.
#pragma once

#include "server/db/store.h"
#include "server/http/router.h"

namespace qz::promotions {

void add_routes(http::Router& r, db::Store& store);

}  // namespace qz::promotions
