// A new exercise empties the ledger and the supplier accounts' history; ingredients, recipes and
// suppliers are master data. What is owed to a supplier becomes its opening balance, computed
// before its receipts and payments go, and each ingredient reopens with one opening entry of the
// stock it closed on.
#include <cmath>

#include "server/stock/stock.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

void add_exercise_steps(exercise::Registry& registry) {
  for (const char* collection : {"stock_movements", "stock_receipts", "inventory_counts",
                                 "supplier_payments", "supplier_payment_allocations"})
    registry.reset(collection);
  registry.carry("suppliers", "suppliers");
  registry.carry("inventoryItems", "ingredients");
  registry.carry("inventoryItems", "recipe_links");

  registry.settle("supplierBalances", [](exercise::StepContext& step, bool carried) {
    if (!step.schema.find("suppliers")) return;
    step.write.conn.run(
        carried ? "UPDATE suppliers SET opening_balance = round(coalesce(opening_balance, 0) "
                  "+ coalesce((SELECT sum(total_value) FROM stock_receipts r WHERE r.supplier_id "
                  "= suppliers.id AND r.status != 'cancelled'), 0) "
                  "- coalesce((SELECT sum(amount) FROM supplier_payments p WHERE p.supplier_id "
                  "= suppliers.id AND p.status != 'cancelled'), 0), 2)"
                : "UPDATE suppliers SET opening_balance = 0");
  });

  registry.balance("inventoryQty", [](exercise::StepContext& step, bool carried) {
    if (!step.schema.find("ingredients") || !step.schema.find("stock_movements")) return;
    struct Held {
      std::string id;
      double stock, cost;
    };
    std::vector<Held> held;
    if (carried) {
      auto st = step.write.conn.prepare("SELECT id, stock, cost FROM ingredients WHERE stock != 0");
      while (st.step()) held.push_back({st.text(0), st.real(1), st.real(2)});
    }
    // The opening entries bring the stock back through the ledger, so it stays the sum of its
    // movements.
    step.write.conn.run("UPDATE ingredients SET stock = 0");
    for (const auto& h : held) {
      Movement m = movement(h.id, "adjustment", h.stock > 0 ? "in" : "out", std::abs(h.stock));
      m.ref_type = "opening";
      m.reason = "opening_stock";
      m.unit_cost = h.cost;
      write_movement(step.write, step.store, m);
    }
  });
}

}  // namespace qz::stock
