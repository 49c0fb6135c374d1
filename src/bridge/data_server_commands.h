#pragma once
// start_pocketbase and stop_pocketbase: the pages start this terminal's data server when it is
// set up as the server terminal and stop it when it becomes a client.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_data_server_commands(BridgeHost& host);

}  // namespace quenzo::bridge
