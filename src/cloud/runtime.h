#pragma once
// The online-ordering link's runtime record, written by the poller and read by the pages.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <shared_mutex>
#include <string>
#include <thread>

namespace quenzo {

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

}  // namespace quenzo
