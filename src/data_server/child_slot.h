#pragma once
// The slot that holds the data server's running child: the launcher fills it, a restore and the
// exit empty it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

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

// Takes the data server's child out of its slot and kills it; nothing waits for it to end.
void stop_child_process(ChildProcess& child);

}  // namespace quenzo
