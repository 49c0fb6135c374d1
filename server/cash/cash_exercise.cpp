// A new fiscal exercise empties the ledger; each register opens with the balance it closed on
// (or with nothing when the user does not carry cash balances), so that a balance stays its
// initial balance plus its ins minus its outs.
#include "server/cash/cash.h"
#include "server/cash/sessions.h"
#include "server/exercise/registry.h"

namespace qz::cash {

void add_exercise_steps(exercise::Registry& registry) {
  registry.reset("cash_transactions");
  add_session_exercise_steps(registry);
  registry.balance("cashBalances", [](exercise::StepContext& step, bool carried) {
    if (!step.schema.find("cash_registers")) return;
    step.write.conn.run(carried ? "UPDATE cash_registers SET initial_balance = current_balance, "
                                  "total_in = 0, total_out = 0"
                                : "UPDATE cash_registers SET initial_balance = 0, "
                                  "current_balance = 0, total_in = 0, total_out = 0");
  });
}

}  // namespace qz::cash
