#pragma once
// The shared state objects of the running host. Each is created once at start, lives until the
// process ends and is guarded by its own lock; no code holds two of these locks at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>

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
  // Bumped by every stop the host makes (a restore, the exit): a restart planned before it is
  // dropped.
  std::atomic<std::uint64_t> stops{0};
  // Sends the event data-server-status; set by the bridge before the first launch, never changed.
  std::function<void(const nlohmann::json& status)> emit_status;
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
  // Sends the event cloud-status; set by the bridge before the poller starts, never changed.
  std::function<void(const nlohmann::json& status)> emit_status;
  // The poller's thread. Last, so it is stopped and joined before the record it writes goes.
  std::jthread poller;
};

// The open serial port of the customer display, if any; closed when destroyed.
class SerialPortHandle {
 public:
  virtual ~SerialPortHandle() = default;
  // Each answers the system's error text on failure.
  virtual std::optional<std::string> write_all(std::string_view bytes) = 0;
  virtual std::optional<std::string> flush() = 0;
};

struct SerialPortState {
  std::mutex mutex;
  std::unique_ptr<SerialPortHandle> port;
  std::string port_name;  // the path `port` was opened by; empty while none is open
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
