#pragma once
// plugin:shell|open: links handed to the system's opener (https:, tel:, mailto: only).

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_shell_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
