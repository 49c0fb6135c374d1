// The ledger's hooks: a movement moves its ingredient by SQL in the movement's own write, so two
// terminals writing at once never lose one; pages may write only waste, an opening entry and draft
// counts, and never an ingredient's stock or cost.
#include <cmath>

#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/stock/stock.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

constexpr const char* kKeptByServer[] = {"stock", "cost", "last_cost", "last_cost_date",
                                         "last_supplier_id"};

bool has_movements(db::Connection& conn, const std::string& ingredient_id) {
  auto st = conn.prepare("SELECT 1 FROM stock_movements WHERE ingredient_id = ? LIMIT 1");
  st.bind(1, ingredient_id);
  return st.step();
}

void require_right(const db::HookContext& hc, const char* right, const std::string& message) {
  if (!access::holds(hc.ctx.conn, hc.auth, right)) throw coded_error(403, "forbidden", message);
}

// --- ingredients ---

void before_ingredient_create(db::HookContext& hc) {
  hc.record["stock"] = 0;
  hc.record["cost"] = 0;
  hc.record["last_cost"] = 0;
  hc.record["last_cost_date"] = "";
  hc.record["last_supplier_id"] = "";
  if (!hc.body || !hc.body->contains("is_active")) hc.record["is_active"] = true;
  if (text_field(hc.record, "type").empty()) hc.record["type"] = "ingredient";
}

void before_ingredient_update(db::HookContext& hc) {
  if (hc.superuser()) return;
  for (const char* field : kKeptByServer)
    if (hc.record.value(field, json()) != hc.current.value(field, json()))
      throw coded_error(400, "stock_read_only",
                        "An ingredient's stock and costs change only with its movements.", field);
}

// --- movements ---

void before_movement_create(db::HookContext& hc) {
  json& m = hc.record;
  std::string type = text_field(m, "type");
  if (type != "receive" && type != "adjustment" && type != "waste" && type != "consume")
    throw coded_error(400, "invalid_type", "Unknown movement type.", "type");
  double qty = std::abs(number(m, "qty"));
  if (!(qty > 0))
    throw coded_error(400, "invalid_quantity", "The quantity must be above 0.", "qty");
  m["qty"] = qty;
  std::string direction = text_field(m, "direction");
  if (direction.empty()) direction = type == "receive" ? "in" : "out";
  if (direction != "in" && direction != "out")
    throw coded_error(400, "invalid_direction", "The direction must be in or out.", "direction");
  m["direction"] = direction;
  std::string ingredient_id = text_field(m, "ingredient_id");
  auto cost_now = ingredient_cost(hc.ctx.conn, ingredient_id);
  if (!cost_now)
    throw coded_error(400, "unknown_ingredient", "No such ingredient.", "ingredient_id");

  if (!hc.superuser()) {
    m["user_id"] = member_id(hc.auth);
    if (type == "waste") {
      require_right(hc, "inventory.waste.manage", "Recording waste needs inventory.waste.manage.");
      // Waste is valued at the cost the server holds, not at what a page believed it to be.
      double cost = *cost_now;
      m["direction"] = "out";
      m["unit_cost"] = cost;
      m["value"] = round_cents(qty * cost);
      m["ref_type"] = "waste";
    } else if (type == "adjustment" && text_field(m, "ref_type") == "opening") {
      require_right(hc, "inventory.create", "An opening entry needs inventory.create.");
      if (has_movements(hc.ctx.conn, ingredient_id))
        throw coded_error(409, "opening_exists",
                          "This ingredient already has movements; correct its stock instead.");
      m["value"] = round_cents(qty * number(m, "unit_cost"));
    } else {
      throw coded_error(403, "forbidden",
                        "Only waste and opening entries are written directly; the rest goes "
                        "through the stock routes.");
    }
  }
}

void after_movement_create(db::HookContext& hc) { move_ingredient(hc.ctx, *hc.store, hc.record); }

// --- counts ---

void before_count_write(db::HookContext& hc) {
  if (hc.superuser()) return;
  if (text_field(hc.record, "status").empty()) hc.record["status"] = "draft";
  if (text_field(hc.record, "status") != "draft")
    throw coded_error(403, "forbidden", "A count is finalized through its route.", "status");
  hc.record["user_id"] = member_id(hc.auth);
}

}  // namespace

void move_ingredient(db::WriteContext& ctx, const db::Store& store, const json& m) {
  std::string id = text_field(m, "ingredient_id");
  double qty = number(m, "qty");
  bool in = text_field(m, "direction") == "in";
  double unit_cost = number(m, "unit_cost");
  bool priced_receive = text_field(m, "type") == "receive" && unit_cost > 0;
  std::string supplier;
  if (priced_receive) {
    auto st = ctx.conn.prepare("SELECT supplier_id FROM stock_receipts WHERE id = ?");
    st.bind(1, text_field(m, "ref_id"));
    if (st.step()) supplier = st.text(0);
  }
  // SQLite computes every SET from the row as it was, so the average uses the stock before the
  // movement; a purchase into empty or negative stock takes its own cost. One statement per
  // movement: a sale of many tracked lines writes one per ingredient.
  auto st = ctx.conn.prepare(
      "UPDATE ingredients SET "
      "cost = CASE WHEN ?1 = 1 AND ?2 > 0 THEN CASE WHEN stock <= 0 THEN ?2 "
      "ELSE round((stock * cost + ?3 * ?2) / (stock + ?3), 6) END ELSE cost END, "
      "stock = round(stock + ?4, 6), updated = ?5, "
      "last_cost = CASE WHEN ?7 = 1 THEN ?2 ELSE last_cost END, "
      "last_cost_date = CASE WHEN ?7 = 1 THEN ?5 ELSE last_cost_date END, "
      "last_supplier_id = CASE WHEN ?7 = 1 THEN ?8 ELSE last_supplier_id END "
      "WHERE id = ?6");
  st.bind_all({int64_t(in ? 1 : 0), unit_cost, qty, in ? qty : -qty, now_datetime(), id,
               int64_t(priced_receive ? 1 : 0), supplier});
  st.step();
  // Read back rather than RETURNING, which builds a temporary table on every run.
  if (sqlite3_changes(ctx.conn.handle()) == 0) return;
  if (auto record = records::find_record(ctx.conn, collection(store, "ingredients"), id))
    ctx.after_commit(
        [&store, change = db::RecordChange{"update", "ingredients", std::move(*record)}] {
          store.publish(change);
        });
}

void add_ledger_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  hooks.on("ingredients", HookEvent::BeforeCreate, before_ingredient_create);
  hooks.on("ingredients", HookEvent::BeforeUpdate, before_ingredient_update);
  hooks.on("stock_movements", HookEvent::BeforeCreate, before_movement_create);
  hooks.on("stock_movements", HookEvent::AfterCreate, after_movement_create);
  hooks.on("inventory_counts", HookEvent::BeforeCreate, before_count_write);
  hooks.on("inventory_counts", HookEvent::BeforeUpdate, before_count_write);
}

}  // namespace qz::stock
