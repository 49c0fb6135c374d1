// Customers are master data; their account balance becomes the opening balance of the new
// exercise, since the orders and payments behind it are emptied.
#include "server/customers/customers.h"
#include "server/exercise/registry.h"

namespace qz::customers {

void add_exercise_steps(exercise::Registry& registry) {
  registry.carry("customers", "customers");
  registry.balance("customerBalances", [](exercise::StepContext& step, bool carried) {
    if (!step.schema.find("customers")) return;
    step.write.conn.run(carried ? "UPDATE customers SET opening_balance = current_balance"
                                : "UPDATE customers SET opening_balance = 0, current_balance = 0");
  });
}

}  // namespace qz::customers
