/*
 * Ties three collections to the one carry choice `products`, so they share its answer.
 */
#include "server/catalogue/exercise_carry.h"

namespace qz::catalogue {

void add_exercise_steps(exercise::Registry& registry) {
  for (const char* collection : {"products", "categories", "supplements"})
    registry.carry("products", collection);
}

}  // namespace qz::catalogue
