// What the retail hooks, routes and rollover share: the collections, the counters and the
// ledger write that moves a variant's stock.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "server/api/routes.h"
#include "server/db/hooks.h"
#include "server/db/store.h"
#include "server/db/writer.h"
#include "server/records/records.h"

namespace qz::erp {

using records::collection;

// The next value of a server counter ("item_number", "sale_number"), in the caller's write.
long long next_counter(db::WriteContext& ctx, const db::Store& store, const std::string& key);

struct Movement {
  std::string variant_id;
  std::string type;  // "receive", "sale", ...
  double qty = 0;    // units, always above 0
  bool in = true;
  double unit_cost = 0;
  std::string ref_type, ref_id, note, user_id;
};

// Writes one ledger row as the server; its hooks move the variant's stock and average cost.
nlohmann::json write_movement(db::WriteContext& ctx, const db::Store& store, const Movement& m);

// The workspace's row of one product (`erp_catalog_rows`), rewritten from its variants and
// barcodes, or dropped when the product is gone; its `rollup_updated` is at least `at_least`.
void refresh_catalog_row(db::Connection& conn, const std::string& product_id,
                         const std::string& at_least = "");
// Every product's row, rewritten in one statement.
void rebuild_catalog_rows(db::Connection& conn);
// Keeps the rows in step with every write of a product, variant or barcode.
void add_catalog_row_hooks(db::Hooks& hooks);

// GET /api/erp/catalog/index: the till's whole catalogue index in one answer.
void add_catalog_index_route(api::Routes& routes);

// Text without the blanks around it.
std::string trimmed(std::string_view text);

}  // namespace qz::erp
