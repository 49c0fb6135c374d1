/*
 * Hands the hook and route registries to the stock pieces in turn; a new piece joins them by a
 * call here.
 */
#include "server/stock/stock.h"

#include "server/stock/parts.h"

namespace qz::stock {

void add_hooks(db::Hooks& hooks) {
  add_ledger_hooks(hooks);
  add_guard_hooks(hooks);
  add_consumption_hooks(hooks);
}

void add_routes(api::Routes& routes) {
  add_receive_routes(routes);
  add_correction_routes(routes);
  add_receipt_routes(routes);
  add_supplier_payment_routes(routes);
  add_recipe_routes(routes);
  add_overview_routes(routes);
}

}  // namespace qz::stock
