// Sales consume stock: when an order first becomes "completed", inside that write, each line of a
// tracked product takes its recipe (base, the chosen variant's and each add-on's lines) times the
// quantity sold, summed per ingredient into one "consume" movement, once per order. A refund puts
// back, in its own write, exactly what the sale took, once.
#include <map>
#include <string>
#include <vector>

#include "server/api/fields.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// Takes the items as an array or as text holding one. The false argument makes unreadable text
// come back as a discarded value instead of an exception, so such an order has no lines and its
// write goes on.
json lines_of(const json& order) {
  json items = order.value("items", json::array());
  if (items.is_string()) items = json::parse(items.get<std::string>(), nullptr, false);
  return items.is_array() ? items : json::array();
}

// Matches movements of either direction, so an order completed again after a refund takes nothing
// a second time.
bool already_consumed(db::Connection& conn, const std::string& order_id) {
  auto st =
      conn.prepare("SELECT 1 FROM stock_movements WHERE ref_type = 'order' AND ref_id = ? LIMIT 1");
  st.bind(1, order_id);
  return st.step();
}

struct Product {
  bool tracked = false;
  bool weighed = false;
};

Product product_of(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare("SELECT track_inventory, isWeight FROM products WHERE id = ?");
  st.bind(1, id);
  // An unknown product comes back with both flags false, and consume then skips its lines as
  // untracked.
  if (!st.step()) return {};
  return {st.integer(0) != 0, st.integer(1) != 0};
}

std::string selection_id(const json& selection) {
  return selection.is_object() ? text_field(selection, "id") : "";
}

// What one sold unit of the line takes, per ingredient.
void add_recipe(db::Connection& conn, const std::string& product_id, const json& line, double sold,
                std::map<std::string, double>& used) {
  std::string variant = selection_id(line.value("selectedVariant", json()));
  // Counts how often each add-on was chosen: one listed twice takes its recipe lines twice.
  std::map<std::string, int> addons;
  json chosen = line.value("selectedAddons", json::array());
  if (chosen.is_array())
    for (const auto& addon : chosen)
      if (std::string id = selection_id(addon); !id.empty()) ++addons[id];
  auto st = conn.prepare(
      "SELECT owner_type, owner_id, ingredient_id, qty FROM recipe_links WHERE product_id = ?");
  st.bind(1, product_id);
  while (st.step()) {
    std::string owner_type = st.text(0), owner_id = st.text(1);
    double per_unit = st.real(3);
    // An owner_type not listed below stays at 0 and takes nothing. Example: 0.2 per unit for the
    // product and 0.05 for an add-on chosen twice, with 3 sold, give 0.6 + 0.3 = 0.9 of an
    // ingredient they share.
    int times = 0;
    if (owner_type.empty() || owner_type == "product")
      times = 1;
    else if (owner_type == "variant")
      times = !variant.empty() && owner_id == variant ? 1 : 0;
    else if (owner_type == "supplement")
      times = addons.count(owner_id) ? addons[owner_id] : 0;
    if (times > 0 && per_unit > 0) used[st.text(2)] += per_unit * times * sold;
  }
}

void consume(db::HookContext& hc) {
  if (text_field(hc.record, "status") != "completed") return;
  // Only the change into completed counts, so later edits of a completed order stop here. Without
  // an earlier record there is nothing to compare and the order goes on.
  if (hc.current.is_object() && text_field(hc.current, "status") == "completed") return;
  if (!hc.store->schema()->find("recipe_links")) return;
  std::string order_id = text_field(hc.record, "id");
  if (already_consumed(hc.ctx.conn, order_id)) return;

  std::map<std::string, double> used;
  // Keeps each product's flags, so a product on several lines is read once per order.
  std::map<std::string, Product> products;
  for (const auto& line : lines_of(hc.record)) {
    if (!line.is_object()) continue;
    std::string product_id = text_field(line, "id");
    if (product_id.empty()) continue;
    auto known = products.find(product_id);
    if (known == products.end())
      known = products.emplace(product_id, product_of(hc.ctx.conn, product_id)).first;
    if (!known->second.tracked) continue;
    bool weighed = known->second.weighed || line.value("isWeight", false) == true ||
                   line.value("is_weight", false) == true;
    // A weighed line sells its weight, so weight 0.35 with quantity 1 gives 0.35. Without a weight
    // above 0 the quantity counts, and a line that is not weighed ignores its weight.
    double sold =
        weighed && number(line, "weight") > 0 ? number(line, "weight") : number(line, "quantity");
    if (sold > 0) add_recipe(hc.ctx.conn, product_id, line, sold, used);
  }
  if (used.empty()) return;
  // Every cost in one read rather than one lookup per ingredient; a missing one takes nothing.
  json ids = json::array();
  for (const auto& entry : used) ids.push_back(entry.first);
  std::map<std::string, double> costs;
  {
    auto st = hc.ctx.conn.prepare(
        "SELECT id, cost FROM ingredients WHERE id IN (SELECT value FROM json_each(?))");
    // The ids travel as one JSON array that json_each unpacks, so the statement stays the same for
    // any number of ingredients.
    st.bind(1, ids.dump());
    while (st.step()) costs.emplace(st.text(0), st.real(1));
  }
  MovementWriter movements(hc.ctx, *hc.store);
  for (const auto& [ingredient_id, qty] : used) {
    auto cost = costs.find(ingredient_id);
    if (cost == costs.end() || !(qty > 0)) continue;
    Movement m = movement(ingredient_id, "consume", "out", qty);
    m.ref_type = "order";
    m.ref_id = order_id;
    m.reason = "sale";
    // The cost at the time of sale stays on the movement; restore reads it there, so a refund uses
    // that cost and not the current one.
    m.unit_cost = cost->second;
    movements.write(m);
  }
}

// The sale's own movements are reversed, not its recipe read again: a recipe changed since the
// sale must not change what comes back.
void restore(db::HookContext& hc) {
  if (text_field(hc.record, "status") != "refunded") return;
  if (hc.current.is_object() && text_field(hc.current, "status") == "refunded") return;
  std::string order_id = text_field(hc.record, "id");
  {
    // Sale and refund movements share the order's id and the type consume; direction and reason
    // tell them apart.
    auto done = hc.ctx.conn.prepare(
        "SELECT 1 FROM stock_movements WHERE ref_type = 'order' AND ref_id = ? AND "
        "direction = 'in' AND reason = 'refund' LIMIT 1");
    done.bind(1, order_id);
    if (done.step()) return;
  }
  struct Taken {
    std::string ingredient_id;
    double qty = 0, unit_cost = 0;
  };
  // Gathered before anything is written, because the loop below adds rows to the table this query
  // reads.
  std::vector<Taken> taken;
  // consume writes one movement per ingredient and order, so for its sales SUM and MAX simply
  // return that row's quantity and cost.
  auto st = hc.ctx.conn.prepare(
      "SELECT ingredient_id, SUM(qty), MAX(unit_cost) FROM stock_movements WHERE ref_type = "
      "'order' AND ref_id = ? AND type = 'consume' AND direction = 'out' GROUP BY ingredient_id "
      "ORDER BY ingredient_id");
  st.bind(1, order_id);
  while (st.step()) taken.push_back({st.text(0), st.real(1), st.real(2)});
  for (const auto& t : taken) {
    // An ingredient that is no longer known is skipped, so the others still come back.
    if (!(t.qty > 0) || !ingredient_cost(hc.ctx.conn, t.ingredient_id)) continue;
    // The type stays consume and only the direction turns. The inventory overview sums outgoing
    // consumption, so a refund does not lower its figure.
    Movement m = movement(t.ingredient_id, "consume", "in", t.qty);
    m.ref_type = "order";
    m.ref_id = order_id;
    m.reason = "refund";
    m.unit_cost = t.unit_cost;
    write_movement(hc.ctx, *hc.store, m);
  }
}

}  // namespace

// restore listens to updates alone, since it needs a sale booked earlier. On one update at most
// one of the two acts, as they ask for different statuses.
void add_consumption_hooks(db::Hooks& hooks) {
  hooks.on("orders", db::HookEvent::AfterCreate, consume);
  hooks.on("orders", db::HookEvent::AfterUpdate, consume);
  hooks.on("orders", db::HookEvent::AfterUpdate, restore);
}

}  // namespace qz::stock
