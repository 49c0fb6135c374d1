// Every domain's routes, hooks and jobs, registered before the server listens.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz {

void add_extensions(api::Routes& routes, db::Hooks& hooks);

}  // namespace qz
