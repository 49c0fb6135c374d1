// Kitchen printers and stations that other records still route to are kept on delete (their
// tickets would otherwise print nowhere); a station code is stored in one form; one default.
#pragma once

#include "server/db/hooks.h"

namespace qz::printing {

void add_hooks(db::Hooks& hooks);

}  // namespace qz::printing
