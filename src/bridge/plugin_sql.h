#pragma once
// plugin:sql|load, execute, select: the pages' access to the device-local settings database.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_sql_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
