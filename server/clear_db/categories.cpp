/*
 * Holds the table of what each clearable category deletes, and counts or deletes one entry of it.
 * `add_categories` fills the registry, splitting some collections between two categories with one
 * SQL rule used from both sides. `count_target` and `delete_target` choose rows from the same
 * `Target` fields, which keeps a preview in step with the clear.
 */
#include "server/clear_db/categories.h"

#include <algorithm>

namespace qz::clear_db {

// Finds the category or appends it. `sensitive` counts only when it is created, so the later calls
// from `add`, which pass false by default, do not lower the flag. The reference points into a
// vector: use it before another category is added, as growth may move the elements.
Category& Registry::category(const std::string& key, bool sensitive) {
  auto it = std::find_if(categories_.begin(), categories_.end(),
                         [&](const Category& c) { return c.key == key; });
  if (it != categories_.end()) return *it;
  categories_.push_back({key, sensitive, {}});
  return categories_.back();
}

void Registry::add(const std::string& key, std::string collection, std::string where) {
  category(key).targets.push_back({std::move(collection), std::move(where), ""});
}

// Leaves `where` empty and fills `kept`, the field that `count_target` and `delete_target` test
// first.
void Registry::add_all_but(const std::string& key, std::string collection, std::string kept) {
  category(key).targets.push_back({std::move(collection), "", std::move(kept)});
}

void Registry::preset(std::string key, std::vector<std::string> categories) {
  presets_.push_back({std::move(key), std::move(categories)});
}

// Null for an unknown key. The pointer is into the vector, so adding a category later can
// invalidate it.
const Category* Registry::find(const std::string& key) const {
  for (const auto& c : categories_)
    if (c.key == key) return &c;
  return nullptr;
}

const Preset* Registry::find_preset(const std::string& key) const {
  for (const auto& p : presets_)
    if (p.key == key) return &p;
  return nullptr;
}

Registry& registry() {
  static Registry r;
  return r;
}

namespace {

// The rule over `orders` that picks the held ones.
std::string held_rule(const exercise::Registry& exercise) {
  for (const auto& b : exercise.blockers())
    if (b.key == "heldOrders" && b.collection == "orders") return b.where;
  // As an SQL condition 0 is false for each row, so `held_orders` picks no orders and `orders`
  // takes them all.
  return "0";  // no rule registered: nothing is held
}

}  // namespace

void add_categories(Registry& r, const exercise::Registry& exercise) {
  // Creating the categories up front fixes their order and their sensitive flags; the `add` calls
  // below then find them by key.
  for (const char* key :
       {"orders", "held_orders", "customers", "products", "inventory", "reservations", "cash",
        "reports", "expenses", "promotions", "audit_logs", "staff", "tables", "kiosk"})
    r.category(key, std::string(key) == "customers" || std::string(key) == "products" ||
                        std::string(key) == "staff");

  // Read once, so the exercise registry must already have its `heldOrders` blocker when this runs.
  std::string rule = held_rule(exercise);
  // Their ids through their rowids: a rule over indexed columns (the status) reads that index,
  // not every order in full.
  std::string held = "order_id IN (SELECT id FROM orders WHERE rowid IN (SELECT rowid FROM " +
                     std::string("orders WHERE ") + rule + "))";
  // The same condition is what `orders` keeps and what `held_orders` deletes, so a payment falls
  // to one of the two and is not counted twice.
  for (const char* c : {"payments", "kitchen_dispatches", "receipt_prints", "pager_events"}) {
    r.add_all_but("orders", c, held);
    r.add("held_orders", c, held);
  }
  for (const char* c : {"order_refunds", "cloud_orders", "erp_sales"}) r.add("orders", c);
  r.add_all_but("orders", "orders", rule);
  r.add("held_orders", "held_recovery_runs");
  // Last in its category: with the held orders gone first, the subquery in `held` would find none
  // of them and their payments would stay behind.
  r.add("held_orders", "orders", rule);

  for (const char* c :
       {"loyalty_holds", "loyalty_transactions", "customer_balance_logs", "customers"})
    r.add("customers", c);
  for (const char* c : {"products", "categories", "supplements", "erp_barcodes", "erp_variants",
                        "erp_products", "erp_categories", "erp_brands", "erp_catalog_rows"})
    r.add("products", c);
  for (const char* c :
       {"recipe_links", "ingredients", "stock_movements", "stock_receipts", "inventory_counts",
        "supplier_payment_allocations", "supplier_payments", "suppliers", "erp_stock_movements"})
    r.add("inventory", c);
  for (const char* c : {"reservations", "cloud_reservations"}) r.add("reservations", c);
  // A shift still open goes with its register; a closed one is a report of its day.
  r.add("cash", "cash_sessions", "status != 'closed'");
  for (const char* c : {"cash_transactions", "cash_registers"}) r.add("cash", c);
  r.add("reports", "zreport_snapshots");
  // The other half of the split made under `cash`.
  r.add("reports", "cash_sessions", "status = 'closed'");
  for (const char* c : {"expense_audit_logs", "expenses", "expense_categories"})
    r.add("expenses", c);
  for (const char* c : {"promotion_usages", "promotions"}) r.add("promotions", c);
  for (const char* c : {"order_audit_logs", "drawer_open_logs"}) r.add("audit_logs", c);
  for (const char* c : {"waiters", "livreurs"}) r.add("staff", c);
  for (const char* c : {"tables", "floors"}) r.add("tables", c);
  r.add("kiosk", "kiosk_orders");

  // Held orders stay, with their payments, as `held_orders` is not named. Cash sessions go whether
  // open or closed, since `cash` and `reports` each bring one half.
  r.preset("clear_sales", {"orders", "cash", "reports"});
  // Without `cash`, the registers and the sessions still open stay, while `reports` removes the
  // closed ones.
  r.preset("clear_operational",
           {"orders", "held_orders", "reservations", "kiosk", "reports", "audit_logs"});
  // Copies the keys present now, so a category created after this point is not part of
  // `factory_reset`.
  std::vector<std::string> all;
  for (const auto& c : r.categories()) all.push_back(c.key);
  r.preset("factory_reset", all);
}

long long count_target(db::Connection& conn, const schema::Schema& s, const Target& target) {
  long long all = exercise::count_rows(conn, s, target.collection);
  if (all == 0) return 0;  // an empty table never runs the held orders' lookup
  // Counts the kept rows and subtracts: of 10 payments with 3 on held orders, `orders` counts 10 -
  // 3 = 7 and `held_orders` counts 3.
  if (!target.kept.empty())
    return all - exercise::count_rows(conn, s, target.collection, target.kept);
  if (target.where.empty()) return all;
  return exercise::count_rows(conn, s, target.collection, target.where);
}

long long delete_target(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                        const Target& target) {
  // Tests `kept` before `where`, as `count_target` does; the two must change together or the
  // preview would differ from the clear. With both empty, the whole collection goes.
  if (!target.kept.empty())
    return exercise::delete_all_but(write, store, s, target.collection, target.kept);
  return exercise::delete_rows(write, store, s, target.collection, target.where);
}

}  // namespace qz::clear_db
