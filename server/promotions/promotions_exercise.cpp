// Promotions are master data: carried into a new fiscal exercise unless the user says otherwise.
#include "server/exercise/registry.h"
#include "server/promotions/claim_usage.h"

namespace qz::promotions {

void add_exercise_steps(exercise::Registry& registry) {
  registry.carry("promotions", "promotions");
}

}  // namespace qz::promotions
