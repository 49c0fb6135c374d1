#pragma once
// The shared state objects of the running host. Each is created once at start, lives until the
// process ends and is guarded by its own lock; no code holds two of these locks at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace quenzo {

// A running child process that can be terminated at once (the data server).
class ChildHandle {
 public:
  virtual ~ChildHandle() = default;
  virtual void kill() = 0;
};

struct ChildProcess {
  std::mutex mutex;
  std::unique_ptr<ChildHandle> handle;
};

// true on the server terminal.
struct ServerMode {
  std::mutex mutex;
  bool value = false;
};

// The online-ordering link's runtime record, written by the poller.
struct CloudRuntimeRecord {
  bool connected = false;
  std::int64_t last_heartbeat = 0;
  std::string last_error;
  std::string restaurant_status;
  bool online_ordering = false;
  std::int64_t pending_orders = 0;
  std::int64_t pending_reservations = 0;
};

struct CloudRuntime {
  std::shared_mutex lock;
  CloudRuntimeRecord record;
};

// The open serial port of the customer display, if any.
class SerialPortHandle {
 public:
  virtual ~SerialPortHandle() = default;
};

struct SerialPortState {
  std::mutex mutex;
  std::unique_ptr<SerialPortHandle> port;
};

struct AppState {
  ChildProcess child_process;
  ServerMode server_mode;
  CloudRuntime cloud_runtime;
  SerialPortState serial_port;
};

// Takes the data server's child out of its slot and kills it; nothing waits for it to end.
void stop_child_process(ChildProcess& child);

}  // namespace quenzo
