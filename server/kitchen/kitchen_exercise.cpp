/*
 * Registers the kitchen cards' collection for reset with the exercise registry.
 */
#include "server/kitchen/kitchen.h"

namespace qz::kitchen {

void add_exercise_steps(exercise::Registry& registry) { registry.reset("kitchen_dispatches"); }

}  // namespace qz::kitchen
