// A new fiscal exercise empties the points ledger and the holds. Carried points reopen as one
// adjustment per customer, so the ledger still adds up to each balance (a rebuild keeps them)
// and they can be spent and expire like any other points.
#include "server/exercise/registry.h"
#include "server/loyalty/loyalty.h"

namespace qz::loyalty {

void add_exercise_steps(exercise::Registry& registry) {
  registry.reset("loyalty_transactions");
  registry.reset("loyalty_holds");
  registry.balance("loyaltyPoints", [](exercise::StepContext& step, bool carried) {
    if (!step.schema.find("customers") || !step.schema.find("loyalty_transactions")) return;
    if (!carried) {
      step.write.conn.run("UPDATE customers SET loyalty_points = 0");
      return;
    }
    std::vector<std::pair<std::string, long long>> balances;
    auto st = step.write.conn.prepare(
        "SELECT id, CAST(loyalty_points AS INTEGER) FROM customers WHERE loyalty_points > 0");
    while (st.step()) balances.emplace_back(st.text(0), st.integer(1));
    const schema::Collection& rows = *step.schema.find("loyalty_transactions");
    for (const auto& [customer_id, points] : balances)
      records::create_record(step.write, step.store, step.schema, rows,
                             {{"customer_id", customer_id},
                              {"type", "adjust"},
                              {"source_type", "system"},
                              {"points", points},
                              {"remaining_points", points},
                              {"balance_before", 0},
                              {"balance_after", points},
                              {"reason", "opening balance"},
                              {"user_name", "system"}},
                             records::server_requester());
  });
}

}  // namespace qz::loyalty
