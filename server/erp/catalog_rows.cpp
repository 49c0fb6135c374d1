// One row per product with what the workspace filters, sorts and shows of its variants and
// barcodes, rewritten by the hooks in the same write as the change it follows: the catalogue
// routes then read one indexed table instead of aggregating 175,000 rows per request.
#include "server/api/fields.h"
#include "server/core/clock.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"
#include "server/records/migrations.h"

namespace qz::erp {

namespace {

using api::text_field;
using nlohmann::json;

// The unit separator between the searched texts: a search term never holds it, so a match
// never runs across two of them.
constexpr const char* kSep = "char(31)";

// The rows of one product (?1), or of every product; ?2 is a moment the row's `rollup_updated`
// is at least (a delete leaves no newer record behind). One product's figures are plain
// aggregates, without grouping, so its refresh stays a few index lookups.
std::string rows_sql(bool one) {
  std::string v = one ? "WHERE product_id = ?1" : "GROUP BY product_id";
  std::string b = one ? "WHERE ev.product_id = ?1" : "GROUP BY ev.product_id";
  std::string join_v = one ? "true" : "v.product_id = p.id";
  std::string join_b = one ? "true" : "b.product_id = p.id";
  return R"(
INSERT INTO erp_catalog_rows (id, name, status, type, category_id, brand_id, product_created,
  has_images, search_text, variant_count, barcode_count, total_stock, min_price, max_price,
  stock_value, avg_unit_cost, out_variants, low_variants, rollup_updated, unit, unit_mixed)
SELECT p.id, p.name, p.status, p.type, p.category_id, p.brand_id, p.created,
       COALESCE(p.images, '') NOT IN ('', '[]'),
       p.name || )" +
         std::string(kSep) + " || p.short_name || " + kSep + " || p.sku || " + kSep +
         " || p.internal_code || " + kSep + " || p.item_number || COALESCE(" + kSep +
         R"( || b.codes, ''),
       COALESCE(v.vc, 0), COALESCE(b.bc, 0), COALESCE(v.ts, 0), COALESCE(v.minp, 0),
       COALESCE(v.maxp, 0), ROUND(COALESCE(v.sv, 0), 2),
       CASE WHEN COALESCE(v.held, 0) > 0 THEN v.sv / v.held ELSE COALESCE(v.ac, 0) END,
       COALESCE(v.oos, 0), COALESCE(v.low, 0),
       MAX(p.updated, COALESCE(v.vu, ''), COALESCE(b.bu, ''), ?2),
       CASE WHEN COALESCE(v.umin, '') = COALESCE(v.umax, '') THEN COALESCE(v.umin, '') ELSE '' END,
       COALESCE(v.umin, '') != COALESCE(v.umax, '')
FROM erp_products p
LEFT JOIN (
  SELECT product_id, COUNT(*) AS vc, SUM(stock) AS ts, MIN(price) AS minp, MAX(price) AS maxp,
         SUM(CASE WHEN stock > 0 THEN stock * avg_cost ELSE 0 END) AS sv,
         SUM(CASE WHEN stock > 0 THEN stock ELSE 0 END) AS held, AVG(avg_cost) AS ac,
         SUM(CASE WHEN stock <= 0 THEN 1 ELSE 0 END) AS oos,
         SUM(CASE WHEN stock > 0 AND stock <= reorder_point THEN 1 ELSE 0 END) AS low,
         MAX(updated) AS vu, MIN(unit) AS umin, MAX(unit) AS umax
  FROM erp_variants )" +
         v + ") v ON " + join_v + R"(
LEFT JOIN (
  SELECT ev.product_id AS product_id, COUNT(*) AS bc, MAX(eb.updated) AS bu,
         group_concat(eb.barcode, )" +
         kSep + R"() AS codes
  FROM erp_barcodes eb JOIN erp_variants ev ON ev.id = eb.variant_id )" +
         b + ") b ON " + join_b + (one ? " WHERE p.id = ?1" : " WHERE true");
}

const std::string& one_row_sql() {
  static const std::string sql = rows_sql(true);
  return sql;
}

// The stock figures of one product's variants (?1), as rows_sql computes them: what a change of
// a variant's stock, cost or reorder point alone can move.
constexpr const char* kStockFigures = R"(
       COALESCE(SUM(stock), 0),
       ROUND(COALESCE(SUM(CASE WHEN stock > 0 THEN stock * avg_cost ELSE 0 END), 0), 2),
       CASE WHEN COALESCE(SUM(CASE WHEN stock > 0 THEN stock ELSE 0 END), 0) > 0
            THEN SUM(CASE WHEN stock > 0 THEN stock * avg_cost ELSE 0 END) /
                 SUM(CASE WHEN stock > 0 THEN stock ELSE 0 END)
            ELSE COALESCE(AVG(avg_cost), 0) END,
       COALESCE(SUM(CASE WHEN stock <= 0 THEN 1 ELSE 0 END), 0),
       COALESCE(SUM(CASE WHEN stock > 0 AND stock <= reorder_point THEN 1 ELSE 0 END), 0))";

// One product's figures over its variants (?1), written into its row in place: what a change of
// a variant that stays with its product can move. The names, codes and barcodes are left as they
// are, and so are the row's indexes on them; the figures are the ones rows_sql computes.
const std::string& variant_figures_sql() {
  static const std::string sql = std::string(R"(
UPDATE erp_catalog_rows SET (total_stock, stock_value, avg_unit_cost, out_variants, low_variants,
  variant_count, min_price, max_price, rollup_updated, unit, unit_mixed) = (
SELECT)") + kStockFigures + R"(,
       COUNT(*), COALESCE(MIN(price), 0), COALESCE(MAX(price), 0),
       MAX(COALESCE((SELECT updated FROM erp_products WHERE id = ?1), ''),
           COALESCE(MAX(updated), ''),
           (SELECT COALESCE(MAX(eb.updated), '') FROM erp_barcodes eb
              JOIN erp_variants ev ON ev.id = eb.variant_id WHERE ev.product_id = ?1)),
       CASE WHEN COALESCE(MIN(unit), '') = COALESCE(MAX(unit), '') THEN COALESCE(MIN(unit), '')
            ELSE '' END,
       COALESCE(MIN(unit), '') != COALESCE(MAX(unit), '')
FROM erp_variants WHERE product_id = ?1)
WHERE id = ?1)";
  return sql;
}

// The stock figures alone, and the row's stamp brought up to the variant's new one (?2): the
// stamp was the newest of what the row is made from, and only this variant's moved on. The
// prices and units are left as they are, and so is the row's index on the price.
const std::string& stock_figures_sql() {
  static const std::string sql = std::string(R"(
UPDATE erp_catalog_rows SET (total_stock, stock_value, avg_unit_cost, out_variants,
  low_variants) = (SELECT)") + kStockFigures +
                                 R"(
FROM erp_variants WHERE product_id = ?1), rollup_updated = MAX(COALESCE(rollup_updated, ''), ?2)
WHERE id = ?1)";
  return sql;
}

void refresh_variant_figures(db::Connection& conn, const std::string& product_id) {
  if (product_id.empty()) return;
  // A product without its row yet gets the whole row.
  if (conn.run(variant_figures_sql(), {product_id}) == 0) refresh_catalog_row(conn, product_id);
}

// A variant's update that kept its product: a ledger row moves its stock and cost and nothing
// else, and needs only the stock figures.
void refresh_after_variant_update(db::Connection& conn, const std::string& product_id,
                                  const json& record, const json& before) {
  for (const char* figure : {"price", "unit"})
    if (record.value(figure, json()) != before.value(figure, json()))
      return refresh_variant_figures(conn, product_id);
  if (conn.run(stock_figures_sql(), {product_id, text_field(record, "updated")}) == 0)
    refresh_catalog_row(conn, product_id);
}

std::string product_of_variant(db::Connection& conn, const std::string& variant_id) {
  auto st = conn.prepare("SELECT product_id FROM erp_variants WHERE id = ?");
  st.bind(1, variant_id);
  return st.step() ? st.text(0) : "";
}

void refresh_pair(db::Connection& conn, const std::string& now, const std::string& id,
                  const std::string& before) {
  refresh_catalog_row(conn, id, now);
  if (!before.empty() && before != id) refresh_catalog_row(conn, before, now);
}

void steps(db::WriteContext& ctx, db::Store&, const schema::Schema&) {
  rebuild_catalog_rows(ctx.conn);
}

}  // namespace

void refresh_catalog_row(db::Connection& conn, const std::string& product_id,
                         const std::string& at_least) {
  if (product_id.empty()) return;
  conn.run("DELETE FROM erp_catalog_rows WHERE id = ?", {product_id});
  conn.run(one_row_sql(), {product_id, at_least});
}

void rebuild_catalog_rows(db::Connection& conn) {
  conn.exec("DELETE FROM erp_catalog_rows");
  conn.run(rows_sql(false), {std::string(), std::string()});
}

void add_catalog_row_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  auto on_write = [&hooks](const char* collection, auto product_of) {
    for (HookEvent event : {HookEvent::AfterCreate, HookEvent::AfterUpdate})
      hooks.on(collection, event, [product_of, collection](db::HookContext& hc) {
        std::string before =
            hc.current.is_object() ? product_of(hc.ctx.conn, hc.current) : std::string();
        std::string after = product_of(hc.ctx.conn, hc.record);
        // A sale moves a variant's stock and nothing else of its product's row.
        if (std::string_view(collection) == "erp_variants" && !before.empty() && before == after)
          refresh_after_variant_update(hc.ctx.conn, after, hc.record, hc.current);
        else
          refresh_pair(hc.ctx.conn, "", after, before);
      });
    hooks.on(collection, HookEvent::AfterDelete, [product_of](db::HookContext& hc) {
      refresh_catalog_row(hc.ctx.conn, product_of(hc.ctx.conn, hc.record), now_datetime());
    });
  };
  on_write("erp_products", [](db::Connection&, const json& r) { return text_field(r, "id"); });
  on_write("erp_variants",
           [](db::Connection&, const json& r) { return text_field(r, "product_id"); });
  on_write("erp_barcodes", [](db::Connection& conn, const json& r) {
    return product_of_variant(conn, text_field(r, "variant_id"));
  });
}

void add_migration_steps() { records::add_migration_step("erp.catalog_rows", steps); }

}  // namespace qz::erp
