// Menu records that other records still name are kept on delete: a category its products sit in,
// a supplement products offer. The refusal is the one the pages turn into "deactivate instead".
#pragma once

#include "server/db/hooks.h"

namespace qz::catalogue {

void add_hooks(db::Hooks& hooks);

}  // namespace qz::catalogue
