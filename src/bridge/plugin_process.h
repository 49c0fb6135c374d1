#pragma once
// plugin:process|restart: the relaunch that ends a restore, a review or an update.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_process_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
