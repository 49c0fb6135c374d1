// The ledger's move of a variant: its stock and average cost, and the update it publishes, which
// is the row read back after the commit.
#include <mutex>

#include "server/erp/erp_test_support.h"

namespace qz::erp {
namespace {

using nlohmann::json;

class LedgerTest : public testing::ErpStoreTest {
 protected:
  void SetUp() override {
    ErpStoreTest::SetUp();
    add_schema({"0090_erp.json", "0091_erp_catalog_rows.json"});
    add_hooks(api.store().hooks());
    api.store().on_change([this](const db::RecordChange& change) {
      std::lock_guard lock(mutex);
      events.push_back(change);
    });
  }

  json read_back(const char* collection, const std::string& id) {
    auto s = api.store().schema();
    return *records::find_record(api.store().reader(), *s->find(collection), id);
  }
  std::vector<json> published(const std::string& collection) {
    std::lock_guard lock(mutex);
    std::vector<json> out;
    for (const auto& e : events)
      if (e.collection == collection) out.push_back(e.record);
    return out;
  }
  std::mutex mutex;
  std::vector<db::RecordChange> events;
};

TEST_F(LedgerTest, AMovementMovesTheVariantAndPublishesTheRowItStored) {
  json product = create("erp_products", {{"name", "Lamp"}});
  json variant = create("erp_variants", {{"product_id", product["id"]}, {"price", 20}});
  std::string id = variant["id"];

  // In at 10, in at 16: the average is weighted by what was held; out leaves it.
  move(id, "in", 4, 10);
  move(id, "in", 2, 16);
  move(id, "out", 7, 12);
  json stored = read_back("erp_variants", id);
  EXPECT_EQ(stored["stock"], -1);
  EXPECT_EQ(stored["avg_cost"], 12);
  EXPECT_GT(stored["updated"].get<std::string>(), variant["updated"].get<std::string>());

  // Below zero, an "in" averages from nothing held; a fraction stays a fraction.
  move(id, "in", 3, 2.5);
  stored = read_back("erp_variants", id);
  EXPECT_EQ(stored["stock"], 2);
  EXPECT_EQ(stored["avg_cost"], 2.5);

  auto updates = published("erp_variants");
  ASSERT_EQ(updates.size(), 5u);  // its create, then one update per movement
  EXPECT_EQ(updates.back(), stored);
  for (std::size_t i = 2; i < updates.size(); ++i)
    EXPECT_GT(updates[i]["updated"], updates[i - 1]["updated"]);

  // The product's row follows every move.
  auto st = api.store().reader().prepare(
      "SELECT total_stock, stock_value, avg_unit_cost FROM erp_catalog_rows WHERE id = ?");
  st.bind(1, product["id"].get<std::string>());
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.real(0), 2);
  EXPECT_EQ(st.real(1), 5);
  EXPECT_EQ(st.real(2), 2.5);
}

// The move writes its variant by a statement of its own, which is cheaper than the records
// layer's update; what anyone else sees of it must stay that update's: the same event, and the
// after hooks called with the same record, the same row before and the same caller.
TEST_F(LedgerTest, AMoveIsSeenAsTheRecordsLayersUpdateOfTheSameFigures) {
  struct Called {
    json record, current, auth;
  };
  std::vector<Called> calls;
  api.store().hooks().on("erp_variants", db::HookEvent::AfterUpdate, [&](db::HookContext& hc) {
    calls.push_back({hc.record, hc.current, hc.auth});
  });
  json moved_product = create("erp_products", {{"name", "Lamp"}});
  json twin_product = create("erp_products", {{"name", "Lamp"}});
  auto variant_of = [&](const json& product, const char* sku) {
    return create("erp_variants",
                  {{"product_id", product["id"]}, {"price", 20}, {"unit", "pair"}, {"sku", sku}});
  };
  json moved = variant_of(moved_product, "L-1");
  json twin = variant_of(twin_product, "L-2");
  move(moved["id"], "in", 4, 10);
  update("erp_variants", twin["id"], {{"stock", 4}, {"avg_cost", 10}});
  // A fraction of a cost and a stock below zero, which the stored numbers read back as they are.
  move(moved["id"], "out", 6.5, 10);
  update("erp_variants", twin["id"], {{"stock", -2.5}, {"avg_cost", 10}});

  // What is the row's own: its id, product, code and stamps.
  auto own = [](json record) {
    for (const char* key : {"id", "product_id", "sku", "created", "updated"}) record.erase(key);
    return record;
  };
  ASSERT_EQ(calls.size(), 4u);
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_EQ(own(calls[i].record), own(calls[i + 1].record)) << i;
    EXPECT_EQ(own(calls[i].current), own(calls[i + 1].current)) << i;
    EXPECT_EQ(calls[i].auth, calls[i + 1].auth) << i;
    EXPECT_EQ(calls[i].record.size(), calls[i + 1].record.size()) << i;
  }
  auto updates = published("erp_variants");
  ASSERT_EQ(updates.size(), 6u);  // two creates, then the move and the update twice
  EXPECT_EQ(updates[2], calls[0].record);
  EXPECT_EQ(updates[4], calls[2].record);
  EXPECT_EQ(updates[4], read_back("erp_variants", moved["id"]));
  EXPECT_EQ(own(updates[4]), own(updates[5]));
  EXPECT_EQ(updates[4]["stock"], -2.5);

  // The catalogue rows, kept by those hooks, agree.
  auto figures = [&](const json& product) {
    json row = read_back("erp_catalog_rows", product["id"]);
    return json{row["total_stock"], row["stock_value"], row["avg_unit_cost"]};
  };
  EXPECT_EQ(figures(moved_product), figures(twin_product));
}

TEST_F(LedgerTest, AMovementOfAMissingVariantMovesNothing) {
  json product = create("erp_products", {{"name", "Lamp"}});
  create("erp_variants", {{"product_id", product["id"]}, {"price", 20}});
  EXPECT_ANY_THROW(move("nosuchvariant00", "in", 1, 1));
  EXPECT_EQ(published("erp_stock_movements").size(), 0u);
}

}  // namespace
}  // namespace qz::erp
