// The kiosk configuration's keys, merged into the settings record inside one write transaction,
// so that two terminals saving different keys at one moment both keep theirs:
//   POST /api/settings/kiosk-keys {keys} -> the settings record as stored
// A key sent as null is taken out of the configuration.
// The write runs under the caller's rights (kiosk.manage or settings.manage).
#pragma once

#include "server/api/routes.h"

namespace qz::settings {

void add_kiosk_key_routes(api::Routes& routes);

}  // namespace qz::settings
