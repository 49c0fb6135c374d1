/*
 * Carries the tables and floors collections into a new exercise under the "tables" choice, then
 * resets the seating fields of the carried tables.
 */
#include "server/tables/tables.h"

namespace qz::tables {

void add_exercise_steps(exercise::Registry& registry) {
  registry.carry("tables", "tables");
  registry.carry("tables", "floors");
  registry.balance("tables", [](exercise::StepContext& step, bool carried) {
    // Nothing to reset when tables were left out, and without a tables collection the update would
    // have no table to run on.
    if (!carried || !step.schema.find("tables")) return;
    step.write.conn.run(
        "UPDATE tables SET status = 'available', order_id = '', guest_name = '', "
        "time_elapsed = '', current_total = 0");
  });
}

}  // namespace qz::tables
