// The workspace's per-product rows: what the hooks keep after a run of writes is what a
// rebuild from the catalogue gives, and the schema file fills the rows of a catalogue that
// existed before it.
#include <gtest/gtest.h>

#include "server/api/api_test_support.h"
#include "server/api/routes.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"
#include "server/records/migrations.h"

namespace qz::erp {
namespace {

namespace fs = std::filesystem;
using api::testing::ApiHarness;
using nlohmann::json;

const fs::path kMigrations = fs::path(QZ_REPO_DIR) / "pb_migrations";

class CatalogRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add_migration_steps();
    folder = fs::temp_directory_path() / ("qz-erp-rows-" + random_hex(6));
    fs::create_directories(folder);
    fs::copy_file(kMigrations / "0090_erp.json", folder / "0090_erp.json");
    records::apply_migrations(api.store(), folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The rows' table, then the retail hooks (which write it).
  void add_rows_schema() {
    fs::copy_file(kMigrations / "0091_erp_catalog_rows.json",
                  folder / "0091_erp_catalog_rows.json");
    records::apply_migrations(api.store(), folder);
    add_hooks(api.store().hooks());
  }

  json create(const char* collection, const json& body) {
    json out;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto s = api.store().schema();
      out = records::create_record(ctx, api.store(), *s, *s->find(collection), body,
                                   records::server_requester())
                .record;
    });
    return out;
  }
  void update(const char* collection, const std::string& id, const json& body) {
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto s = api.store().schema();
      records::update_record(ctx, api.store(), *s, *s->find(collection), id, body,
                             records::server_requester());
    });
  }
  void remove(const char* collection, const std::string& id) {
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto s = api.store().schema();
      records::delete_record(ctx, api.store(), *s, *s->find(collection), id,
                             records::server_requester());
    });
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

  ApiHarness api;
  fs::path folder;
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
  create("erp_stock_movements", {{"variant_id", tall["id"]},
                                 {"type", "receive"},
                                 {"qty", 4},
                                 {"direction", "in"},
                                 {"unit_cost", 12}});
  update("erp_variants", short_["id"], {{"reorder_point", 2}});
  update("erp_products", hat["id"], {{"status", "draft"}});
  remove("erp_barcodes", code["id"]);
  update("erp_variants", short_["id"], {{"product_id", hat["id"]}});
  // Changes of a variant that stays with its product, which rewrite only its row's figures:
  // a sale out of stock, a price, a unit that mixes, and a second variant coming in.
  create("erp_stock_movements", {{"variant_id", tall["id"]},
                                 {"type", "sale"},
                                 {"qty", 5},
                                 {"direction", "out"},
                                 {"unit_cost", 12}});
  update("erp_variants", tall["id"], {{"price", 44.5}, {"unit", "box"}});
  json mitt = create("erp_products", {{"name", "Mitt"}});
  json mitt_variant = create("erp_variants", {{"product_id", mitt["id"]}, {"price", 3}});
  create("erp_variants", {{"product_id", mitt["id"]}, {"price", 5}, {"unit", "pair"}});
  create("erp_stock_movements", {{"variant_id", mitt_variant["id"]},
                                 {"type", "receive"},
                                 {"qty", 2},
                                 {"direction", "in"},
                                 {"unit_cost", 1.25}});
  update("erp_variants", mitt_variant["id"], {{"reorder_point", 2}});

  auto kept = rows();
  ASSERT_EQ(kept.size(), 4u);
  api::write_now(api.store(), [](db::WriteContext& ctx) { rebuild_catalog_rows(ctx.conn); });
  EXPECT_EQ(rows(), kept);

  remove("erp_products", sock["id"]);
  EXPECT_EQ(rows().size(), 3u);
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
