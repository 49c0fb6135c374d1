#pragma once
// The application commands whose bodies are the bridge's own (get_app_version, set_exit_texts).

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_app_commands(BridgeHost& host);

}  // namespace quenzo::bridge
