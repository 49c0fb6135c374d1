// The access domain's routes, record hooks and schema-file steps.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz::access {

// Members and roles: rights on every write, the last active administrator, the legacy backfill,
// token revocation on deactivation, what each caller may see; the sign-in gate.
void add_hooks(db::Hooks& hooks);
// The password-recovery routes.
void add_routes(api::Routes& routes);
// "access.sync_system_roles", "access.backfill_roles", "access.initial_admin".
void add_migration_steps();

}  // namespace qz::access
