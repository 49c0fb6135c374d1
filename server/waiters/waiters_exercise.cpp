/*
 * Carries waiters and livreurs into a new exercise under the "staff" choice.
 */
#include "server/waiters/waiters.h"

namespace qz::waiters {

void add_exercise_steps(exercise::Registry& registry) {
  registry.carry("staff", "waiters");
  registry.carry("staff", "livreurs");
}

}  // namespace qz::waiters
