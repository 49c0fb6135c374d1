// POST /api/catalogue/reorder {collection, ids}: the menu's order in one transaction. Each id's
// position in `ids` becomes its `sort_order`; an unknown collection or id writes nothing, so a
// board saved from two terminals at once ends as one whole order, never a mix of both.
#pragma once

#include "server/api/routes.h"

namespace qz::catalogue {

void add_routes(api::Routes& routes);

}  // namespace qz::catalogue
