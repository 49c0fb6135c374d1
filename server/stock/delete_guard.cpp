// Ingredients and suppliers that the ledger still names cannot be deleted (the pages then offer
// to deactivate them); a deleted product takes its recipe lines with it.
#include <string>
#include <vector>

#include "server/api/fields.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// Expects sql with one placeholder, which gets the id. The first row found settles the answer.
bool any_row(db::Connection& conn, const std::string& sql, const std::string& id) {
  auto st = conn.prepare(sql);
  st.bind(1, id);
  return st.step();
}

// Receipt lines are JSON; the text search narrows the rows and the parsed lines decide.
bool named_by_receipt_line(db::Connection& conn, const std::string& id) {
  // instr also hits an id inside a longer one, such as ab1 in ab12, or in another field of the
  // line, so a hit alone proves nothing.
  auto st = conn.prepare("SELECT items FROM stock_receipts WHERE instr(items, ?) > 0");
  st.bind(1, id);
  while (st.step()) {
    json items = json::parse(st.text(0), nullptr, false);
    // A string here is JSON text wrapped in JSON, so it is parsed once more. Text that fails to
    // parse is not an array, and that row is passed over.
    if (items.is_string()) items = json::parse(items.get<std::string>(), nullptr, false);
    if (!items.is_array()) continue;
    for (const auto& line : items)
      if (line.is_object() && text_field(line, "ingredientId") == id) return true;
  }
  return false;
}

void guard_ingredient(db::HookContext& hc) {
  std::string id = text_field(hc.record, "id");
  // The checks do not stop at the first hit, so the refusal gets the full list of holders.
  std::vector<std::string> holders;
  if (any_row(hc.ctx.conn, "SELECT 1 FROM stock_movements WHERE ingredient_id = ? LIMIT 1", id))
    holders.push_back("stock_movements");
  if (any_row(hc.ctx.conn, "SELECT 1 FROM recipe_links WHERE ingredient_id = ? LIMIT 1", id))
    holders.push_back("recipe_links");
  if (named_by_receipt_line(hc.ctx.conn, id)) holders.push_back("stock_receipts");
  if (!holders.empty()) records::refuse_referenced_delete(holders);
}

void guard_supplier(db::HookContext& hc) {
  std::string id = text_field(hc.record, "id");
  std::vector<std::string> holders;
  // A table name cannot be bound as a parameter, so it is joined into the statement from this
  // fixed list; the id is still bound.
  for (const char* table : {"stock_receipts", "supplier_payments", "ingredients"})
    if (any_row(hc.ctx.conn,
                std::string("SELECT 1 FROM ") + table + " WHERE supplier_id = ? LIMIT 1", id))
      holders.push_back(table);
  if (!holders.empty()) records::refuse_referenced_delete(holders);
}

void drop_recipe(db::HookContext& hc) {
  if (!hc.store->schema()->find("recipe_links")) return;
  auto st = hc.ctx.conn.prepare("SELECT id FROM recipe_links WHERE product_id = ?");
  st.bind(1, text_field(hc.record, "id"));
  // The ids are gathered first, because deleting changes the table the query is walking.
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  auto s = hc.store->schema();
  for (const auto& id : ids)
    records::delete_record(hc.ctx, *hc.store, *s, collection(*hc.store, "recipe_links"), id,
                           records::server_requester());
}

}  // namespace

// The guards run before the delete, so their refusal leaves the row in place. The recipe lines go
// after the product, through the same write context.
void add_guard_hooks(db::Hooks& hooks) {
  hooks.on("ingredients", db::HookEvent::BeforeDelete, guard_ingredient);
  hooks.on("suppliers", db::HookEvent::BeforeDelete, guard_supplier);
  hooks.on("products", db::HookEvent::AfterDelete, drop_recipe);
}

}  // namespace qz::stock
