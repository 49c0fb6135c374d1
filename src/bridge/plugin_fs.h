#pragma once
// plugin:fs|write_file, write_text_file: writes confined to the temporary and Downloads folders.

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

void register_fs_plugin(BridgeHost& host);

}  // namespace quenzo::bridge
