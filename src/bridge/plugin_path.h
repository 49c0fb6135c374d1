#pragma once
// plugin:path|resolve_directory, join and the other path texts the pages compute.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_path_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
