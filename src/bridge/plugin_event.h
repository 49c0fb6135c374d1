#pragma once
// plugin:event|listen, unlisten, emit: the pages' subscriptions to the host's events.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_event_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
