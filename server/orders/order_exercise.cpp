// What a new fiscal exercise does to the sales records: they start afresh, and an order still
// open blocks the rollover until it is completed.
#include "server/exercise/registry.h"
#include "server/orders/orders.h"

namespace qz::orders {

void add_exercise_steps(exercise::Registry& registry) {
  for (const char* c :
       {"orders", "payments", "receipt_prints", "pager_events", "kiosk_orders", "drawer_open_logs",
        "order_audit_logs", "order_refunds", "held_recovery_runs",
        // Online orders still waiting at the service are staged again by the next poll.
        "cloud_orders"})
    registry.reset(c);
  registry.blocker({"heldOrders",
                    "orders",
                    "status NOT IN ('completed', 'cancelled', 'refunded')",
                    {{"status", "completed"}},
                    nullptr});
}

}  // namespace qz::orders
