// Seating and freeing tables, each in one write transaction so two terminals never seat one
// free table twice nor free a table another terminal just filled:
//   POST /api/tables/occupy      {tableId, orderId?} -> {id, status, orderId}
//                                refused with `table_taken` and the stored `tableStatus`
//   POST /api/tables/release-idle {tableIds} -> {released}
#pragma once

#include "server/api/routes.h"
#include "server/exercise/registry.h"

namespace qz::tables {

void add_routes(api::Routes& routes);
// Tables and floors carry into a new exercise unless the user leaves "tables" out; carried
// tables start free, as the orders that sat at them are gone.
void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::tables
