// Every domain's routes, hooks and jobs, registered before the server listens.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/jobs/scheduler.h"

namespace qz {

void add_extensions(api::Routes& routes, db::Hooks& hooks);
// Code steps the schema files name, registered before any migration runs.
void add_migration_steps();
// Scheduled jobs, one line per domain like the routes and hooks.
void add_jobs(jobs::Scheduler& jobs);

}  // namespace qz
