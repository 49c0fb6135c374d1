#pragma once
// get_cloud_config, set_cloud_config and cloud_request, and the cloud-status event the poller
// sends through this host.

#include <functional>

#include "src/bridge/bridge_host.h"
#include "src/cloud/config.h"

namespace quenzo::bridge {

// files: where the link's settings and sealing key are (the data root of host by default).
void register_cloud_commands(BridgeHost& host, std::function<CloudFiles()> files = {});

}  // namespace quenzo::bridge
