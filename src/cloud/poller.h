#pragma once
// The cloud poller: one background loop per process that, on the server terminal with the link
// enabled and configured, sends the heartbeat (every fourth cycle), runs the order link (every
// cycle) and stages pending reservations (every second cycle).

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <stop_token>

#include "src/cloud/config.h"
#include "src/cloud/orders.h"
#include "src/cloud/rest.h"
#include "src/cloud/runtime.h"
#include "src/data_root/app_mode.h"

namespace quenzo {

struct CloudPollerHooks {
  std::function<CloudConfig()> read_config;
  std::function<bool()> is_server;
  // Read at each working pass, so the superuser pair is loaded only once the link works.
  std::function<DataServerAccess()> data_server;
  // The CloudStatus after each heartbeat that got an answer.
  std::function<void(const nlohmann::json&)> emit_status;
  std::function<std::chrono::system_clock::time_point()> now;
  // The status push's mark kept with the data (nothing on a first start), and its keeping after
  // each run that moved it. Optional: without them the mark starts now and lives in memory.
  std::function<std::optional<CloudPushMark>()> load_mark;
  std::function<void(const CloudPushMark&)> save_mark;
  // Waits for the duration; false when stop was requested (then the loop ends at once).
  std::function<bool(std::chrono::milliseconds, std::stop_token)> sleep;
  std::chrono::milliseconds first_delay{30000};
  std::chrono::milliseconds cycle_gap{15000};
};

// One working pass of cycle number `cycle`; every failure goes to the log only. Once stop is
// requested the pass starts no further request and the one in flight ends.
void cloud_poll_tick(CloudRuntime& runtime, const CloudPollerHooks& hooks,
                     const CloudConfig& config, std::uint64_t cycle, CloudPushMark& mark,
                     std::stop_token stop = {});

// The loop: first delay, then cycles a gap apart (after each pass ends); the cycle number counts
// every cycle, working or not, from 0 and is never reset. The status push starts from its kept
// mark, or on a first start from the orders changed after the loop began. Returns when stop is
// requested.
void run_cloud_poller(CloudRuntime& runtime, const CloudPollerHooks& hooks, std::stop_token stop);

// A sleep that a stop request ends early.
bool sleep_unless_stopped(std::chrono::milliseconds duration, std::stop_token stop);

// The running program's hooks: its settings files, role flag, superuser pair, the real clock.
CloudPollerHooks app_cloud_poller_hooks(CloudRuntime& runtime, ServerMode& mode);

// Setup: seals a clear key left in cloud_config.json, then starts the poller's thread (once).
void start_cloud_link(CloudRuntime& runtime, ServerMode& mode);
// Exit confirmed: asks the poller to stop and returns at once; its request in flight is cut.
void request_cloud_link_stop(CloudRuntime& runtime);
// Exit: asks the poller to stop and joins it (within about a second: the request in flight is
// cut). Destroying the runtime does the same.
void stop_cloud_link(CloudRuntime& runtime);

}  // namespace quenzo
