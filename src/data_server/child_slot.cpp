/*
 * Counts the stop before emptying the slot, then signals the child outside the lock.
 */
#include "src/data_server/child_slot.h"

namespace quenzo {

void stop_child_process(ChildProcess& child) {
  child.stops.fetch_add(1);
  std::unique_ptr<ChildHandle> taken;
  {
    std::lock_guard lock(child.mutex);
    taken = std::move(child.handle);
  }
  if (taken) taken->kill();
}

}  // namespace quenzo
