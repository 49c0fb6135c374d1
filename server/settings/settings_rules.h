// The one restaurant-wide settings record: who may change which fields, and the date the retail
// area was first switched on, kept by the server so no terminal can backdate or reset it.
#pragma once

#include <string>

#include "server/db/hooks.h"

namespace qz::settings {

// The right a member needs to change `field`; empty for the operational fields every signed-in
// member writes (the till's view mode, the kiosk's order count).
std::string right_for_field(const std::string& field);

void add_hooks(db::Hooks& hooks);

}  // namespace qz::settings
