// What the retail tests share: a store with the retail schema files in a folder of its own, and
// writes made as the server through the records layer, so that every hook runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "server/api/api_test_support.h"
#include "server/api/routes.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"
#include "server/records/migrations.h"

namespace qz::erp::testing {

class ErpStoreTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("qz-erp-" + random_hex(6));
    std::filesystem::create_directories(folder);
    // The retail schema files name steps of their own, which the retail area registers.
    add_migration_steps();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Applies these schema files (from pb_migrations/) to the store, after those given before.
  void add_schema(std::initializer_list<const char*> files) {
    const auto from = std::filesystem::path(QZ_REPO_DIR) / "pb_migrations";
    for (const char* file : files) std::filesystem::copy_file(from / file, folder / file);
    records::apply_migrations(api.store(), folder);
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
  // A ledger row: `direction` "in" (received) or "out" (sold).
  json move(const json& variant_id, const char* direction, double qty, double unit_cost) {
    bool in = std::string_view(direction) == "in";
    return create("erp_stock_movements", {{"variant_id", variant_id},
                                          {"type", in ? "receive" : "sale"},
                                          {"qty", qty},
                                          {"direction", direction},
                                          {"unit_cost", unit_cost}});
  }

  api::testing::ApiHarness api;
  std::filesystem::path folder;
};

}  // namespace qz::erp::testing
