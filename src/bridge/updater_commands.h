#pragma once
// The updater plug-in (plugin:updater|check, download, install, download_and_install) that the
// update screen drives, and check_and_apply_update, which takes the folder copy first.

#include <functional>
#include <string>
#include <variant>

#include "src/backup/update_feed.h"
#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

using UpdaterSource = std::function<std::variant<backup::UpdaterSettings, std::string>()>;

// Progress reaches the pages as the event "updater-download": {rid, event, data}, with event
// "Started" (data.contentLength, null when unknown), "Progress" (data.chunkLength) per chunk
// and "Finished". Tests pass their own source to point the updater at a loopback feed.
void register_updater_commands(BridgeHost& host,
                               UpdaterSource source = backup::updater_from_app_config);

}  // namespace quenzo::bridge
