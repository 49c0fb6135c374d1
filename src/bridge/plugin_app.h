#pragma once
// plugin:app|name, version, identifier, shell_version: the application's identity.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_app_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
