// The retail catalogue ("ERP"): products with variants, pack barcodes and a stock ledger, its
// workspace's catalogue routes and the retail till's checkout. Stock and average cost move only
// with ledger rows, inside the row's own write; numbers come from the server's counters.
#pragma once

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/exercise/registry.h"

namespace qz::erp {

// Item numbers, barcode rules, the ledger's stock and cost, the delete guards and who may
// write what of a sale.
void add_hooks(db::Hooks& hooks);
// POST /api/erp/catalog/page and /api/erp/catalog/facets, and GET /api/erp/catalog/index.
void add_catalog_routes(api::Routes& routes);
// POST /api/erp/checkout.
void add_checkout_routes(api::Routes& routes);
// Sales and movements are emptied by a rollover, the catalogue is carried, and the quantities
// on hand reopen as one opening movement per variant.
void add_exercise_steps(exercise::Registry& registry);
// Fills the workspace's per-product rows once, when their table is first made.
void add_migration_steps();

}  // namespace qz::erp
