// The menu is master data: a new fiscal exercise keeps it unless the user chose to start the
// products afresh (carry choice `products`).
#pragma once

#include "server/exercise/registry.h"

namespace qz::catalogue {

void add_exercise_steps(exercise::Registry& registry);

}  // namespace qz::catalogue
