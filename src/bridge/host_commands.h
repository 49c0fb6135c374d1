#pragma once
// The host's own commands about this terminal: where its data lives (get_data_root_info,
// get_settings_db_url), its role (get_server_mode, set_server_mode) and its network address
// (get_local_ip). main registers them beside the bridge's own commands.

#include <functional>

#include "src/bridge/bridge_host.h"
#include "src/data_root/paths.h"

namespace quenzo::bridge {

using DataRootProvider = std::function<const DataRootInfo&()>;

// root answers the process's data root (tests hand in a fixed one).
void register_host_commands(BridgeHost& host, DataRootProvider root = data_root);

}  // namespace quenzo::bridge
