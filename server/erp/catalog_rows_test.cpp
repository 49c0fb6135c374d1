// The workspace's per-product rows: what the hooks keep after a run of writes is what a
// rebuild from the catalogue gives, and the schema file fills the rows of a catalogue that
// existed before it.
#include "server/erp/erp_test_support.h"

namespace qz::erp {
namespace {

using nlohmann::json;

class CatalogRowsTest : public testing::ErpStoreTest {
 protected:
  void SetUp() override {
    ErpStoreTest::SetUp();
    add_schema({"0090_erp.json"});
  }

  // The rows' table, then the retail hooks (which write it).
  void add_rows_schema() {
    add_schema({"0091_erp_catalog_rows.json"});
    add_hooks(api.store().hooks());
  }

  // Every row's figures, in id order (the rows' own dates left out).
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto st = ctx.conn.prepare(
          "SELECT id, name, status, type, search_text, variant_count, barcode_count, total_stock, "
          "min_price, max_price, stock_value, avg_unit_cost, out_variants, low_variants, unit, "
          "unit_mixed, has_images FROM erp_catalog_rows ORDER BY id");
      while (st.step()) {
        std::string row;
        for (int i = 0; i < 17; ++i) row += st.text(i) + "|";
        out.push_back(row);
      }
    });
    return out;
  }
};

TEST_F(CatalogRowsTest, HooksKeepWhatARebuildGives) {
  add_rows_schema();
  json boot = create("erp_products", {{"name", "Boot"}, {"sku", "B-1"}});
  json hat = create("erp_products", {{"name", "Hat"}, {"type", "service"}});
  json sock = create("erp_products", {{"name", "Sock"}});
  json tall = create("erp_variants", {{"product_id", boot["id"]}, {"price", 40}, {"unit", "pair"}});
  json short_ = create("erp_variants", {{"product_id", boot["id"]}, {"price", 30}});
  create("erp_variants", {{"product_id", hat["id"]}, {"price", 9}});
  json code = create("erp_barcodes", {{"barcode", "400100"}, {"variant_id", tall["id"]}});
  create("erp_barcodes", {{"barcode", "400200"}, {"variant_id", short_["id"]}});
  move(tall["id"], "in", 4, 12);
  update("erp_variants", short_["id"], {{"reorder_point", 2}});
  update("erp_products", hat["id"], {{"status", "draft"}});
  remove("erp_barcodes", code["id"]);
  update("erp_variants", short_["id"], {{"product_id", hat["id"]}});
  // Changes of a variant that stays with its product, which rewrite only its row's figures:
  // a sale out of stock, a price, a unit that mixes, and a second variant coming in.
  move(tall["id"], "out", 5, 12);
  update("erp_variants", tall["id"], {{"price", 44.5}, {"unit", "box"}});
  json mitt = create("erp_products", {{"name", "Mitt"}});
  json mitt_variant = create("erp_variants", {{"product_id", mitt["id"]}, {"price", 3}});
  create("erp_variants", {{"product_id", mitt["id"]}, {"price", 5}, {"unit", "pair"}});
  move(mitt_variant["id"], "in", 2, 1.25);
  update("erp_variants", mitt_variant["id"], {{"reorder_point", 2}});

  auto kept = rows();
  ASSERT_EQ(kept.size(), 4u);
  api::write_now(api.store(), [](db::WriteContext& ctx) { rebuild_catalog_rows(ctx.conn); });
  EXPECT_EQ(rows(), kept);

  remove("erp_products", sock["id"]);
  EXPECT_EQ(rows().size(), 3u);
}

// A ledger row rewrites only its product's stock figures; the row's stamp is still the newest
// of what it is made from, the moved variant's, as a rebuild stamps it.
TEST_F(CatalogRowsTest, AMoveKeepsTheRowsStampAsARebuildGivesIt) {
  add_rows_schema();
  json boot = create("erp_products", {{"name", "Boot"}});
  json tall = create("erp_variants", {{"product_id", boot["id"]}, {"price", 40}});
  json wide = create("erp_variants", {{"product_id", boot["id"]}, {"price", 30}});
  create("erp_barcodes", {{"barcode", "400300"}, {"variant_id", wide["id"]}});
  move(tall["id"], "in", 3, 10);
  move(wide["id"], "out", 1, 0);
  auto stamps = [&] {
    std::vector<std::string> out;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto st = ctx.conn.prepare(
          "SELECT r.rollup_updated, v.updated FROM erp_catalog_rows r, erp_variants v WHERE "
          "v.id = ? AND r.id = v.product_id");
      st.bind(1, wide["id"].get<std::string>());
      ASSERT_TRUE(st.step());
      out = {st.text(0), st.text(1)};
    });
    return out;
  };
  auto kept = stamps();
  EXPECT_EQ(kept[0], kept[1]);
  auto figures = rows();
  api::write_now(api.store(), [](db::WriteContext& ctx) { rebuild_catalog_rows(ctx.conn); });
  EXPECT_EQ(stamps(), kept);
  EXPECT_EQ(rows(), figures);
}

TEST_F(CatalogRowsTest, TheSchemaFileFillsTheRowsOfAnExistingCatalogue) {
  json p = create("erp_products", {{"name", "Scarf"}});
  create("erp_variants", {{"product_id", p["id"]}, {"price", 15}});
  add_rows_schema();
  auto filled = rows();
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0].rfind(p["id"].get<std::string>() + "|Scarf|", 0), 0u) << filled[0];
  EXPECT_NE(filled[0].find("|1|0|0|15|15|"), std::string::npos) << filled[0];
}

}  // namespace
}  // namespace qz::erp
