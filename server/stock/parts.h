// The pieces `add_hooks` and `add_routes` assemble, one file each.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"

namespace qz::stock {

void add_ledger_hooks(db::Hooks& hooks);
void add_guard_hooks(db::Hooks& hooks);
void add_consumption_hooks(db::Hooks& hooks);

void add_receive_routes(api::Routes& routes);
void add_correction_routes(api::Routes& routes);
void add_receipt_routes(api::Routes& routes);
void add_supplier_payment_routes(api::Routes& routes);
void add_recipe_routes(api::Routes& routes);
void add_overview_routes(api::Routes& routes);

}  // namespace qz::stock
