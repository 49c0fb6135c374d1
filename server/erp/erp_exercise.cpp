#include "server/api/fields.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"

namespace qz::erp {

using nlohmann::json;

void add_exercise_steps(exercise::Registry& registry) {
  registry.reset("erp_sales");
  registry.reset("erp_stock_movements");
  for (const char* c : {"erp_categories", "erp_brands", "erp_products", "erp_variants",
                        "erp_barcodes", "erp_catalog_rows"})
    registry.carry("products", c);
  // The ledger starts empty, so what is on hand reopens as one opening row per variant (or
  // nothing, and stock 0, when the quantities are not carried).
  registry.balance("inventoryQty", [](exercise::StepContext& step, bool carried) {
    const auto* variants = step.schema.find("erp_variants");
    if (!variants) return;
    auto st = step.write.conn.prepare(
        "SELECT id, stock, avg_cost FROM erp_variants WHERE stock != 0 ORDER BY id");
    struct Held {
      std::string id;
      double stock, cost;
    };
    std::vector<Held> held;
    while (st.step()) held.push_back({st.text(0), st.real(1), st.real(2)});
    for (const auto& v : held) {
      records::update_record(step.write, step.store, step.schema, *variants, v.id, {{"stock", 0}},
                             step.system);
      if (!carried) continue;
      write_movement(step.write, step.store,
                     {v.id, "receive", std::abs(v.stock), v.stock > 0, v.cost, "opening", "",
                      "Opening stock", ""});
    }
  });
}

}  // namespace qz::erp
