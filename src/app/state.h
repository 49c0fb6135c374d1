#pragma once
// The shared state objects of the running host, each defined by the area that works on it. Each
// is created once at start, lives until the process ends and is guarded by its own lock; no code
// holds two of these locks at once. The areas take only their own part, handed down from here.

#include "src/cloud/runtime.h"
#include "src/data_root/app_mode.h"
#include "src/data_server/child_slot.h"
#include "src/devices/serial_port.h"

namespace quenzo {

struct AppState {
  ChildProcess child_process;
  ServerMode server_mode;
  CloudRuntime cloud_runtime;
  devices::SerialPortState serial_port;
};

}  // namespace quenzo
