// Changing the online-ordering link's address: the link's settings live in the host, which the
// data server never sees, so the host (as superuser) consumes a grant a member with
// settings.manage asked for moments before; a page that skips that step cannot move the link.
#pragma once

#include "server/api/routes.h"
#include "server/exercise/restore_grants.h"

namespace qz::settings {

// The grants of the link's address, apart from the restore grants but kept the same way.
exercise::RestoreGrants& cloud_link_grants();

//   POST /api/settings/cloud-link/grant           (settings.manage) records a grant
//   POST /api/settings/cloud-link/grant/consume   (superuser) uses up the newest grant
void add_cloud_link_routes(api::Routes& routes);

}  // namespace qz::settings
