// A shift's Z ticket carries the day's figures for the shift's time and register, the same the
// sales report and a closure give: they are written into its snapshot as the shift closes.
#pragma once

#include "server/db/hooks.h"

namespace qz::reports {

void add_shift_z_hooks(db::Hooks& hooks);

}  // namespace qz::reports
