// Delivery zones and special days: members read them, changes need the right to edit the
// company, except the online-ordering id that the catalogue publication writes under whoever is
// signed in.
#pragma once

#include "server/db/hooks.h"

namespace qz::settings {

void add_business_list_hooks(db::Hooks& hooks);

}  // namespace qz::settings
