// The order writes that skip the records layer's read back: what they answer and publish is what
// reading the row gives, and the day's counter moves as a full settings update moved it.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "server/api/api_test_support.h"
#include "server/api/routes.h"
#include "server/orders/numbers.h"
#include "server/orders/order_audit.h"
#include "server/records/migrations.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::orders {
namespace {

namespace fs = std::filesystem;
using api::testing::ApiHarness;
using nlohmann::json;

// The tests build their schema from the repository's own migration files, so a change to one of
// the four collections copied below is exercised here as the server would get it.
const fs::path kMigrations = fs::path(QZ_REPO_DIR) / "pb_migrations";

// Gives each test a store of its own and a log of the changes it published. The tests hold up to
// three views of one row against each other: the record a write answered, the record its change
// event carried, and the row as read_back finds it.
class OrderWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that overlap on one machine out of each other's folder;
    // TearDown removes it whole.
    folder = fs::temp_directory_path() / ("qz-order-writes-" + random_hex(6));
    fs::create_directories(folder);
    for (const char* file :
         {"0020_settings.json", "0031_customers.json", "0040_orders.json", "0044_order_audit.json"})
      fs::copy_file(kMigrations / file, folder / file);
    records::apply_migrations(api.store(), folder);
    // Subscribed after the migrations, so the event counts asserted below are about the writes a
    // test makes and not about the rows the schema files seed.
    api.store().on_change([this](const db::RecordChange& change) {
      std::lock_guard lock(mutex);
      events.push_back(change);
    });
  }
  void TearDown() override { fs::remove_all(folder); }

  // The record must exist, as the result is dereferenced without a check.
  json read_back(const char* collection, const std::string& id) {
    auto s = api.store().schema();
    return *records::find_record(api.store().reader(), *s->find(collection), id);
  }

  // An order created as the server writes one; answers the record created.
  json create_order(const json& fields) {
    auto s = api.store().schema();
    json created;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      created = records::create_record(ctx, api.store(), *s, *s->find("orders"), fields,
                                       records::server_requester())
                    .record;
    });
    return created;
  }
  // The order `id` updated with `change` as the server writes it; answers the record updated.
  json update_order(const std::string& id, const json& change) {
    auto s = api.store().schema();
    json updated;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      updated = records::update_record(ctx, api.store(), *s, *s->find("orders"), id, change,
                                       records::server_requester())
                    .record;
    });
    return updated;
  }

  // A trail entry inserted as the server writes one; answers the record inserted.
  json insert_trail(const json& values) {
    json inserted;
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      auto s = api.store().schema();
      inserted = records::insert_as_server(ctx, api.store(), *s->find("order_audit_logs"), values);
    });
    return inserted;
  }

  // Copies the matching events under the lock, so a test can index the result freely. Arrival
  // order is kept: after a create and an update, entry 0 is the create and entry 1 the update.
  std::vector<db::RecordChange> published(const std::string& collection) {
    std::lock_guard lock(mutex);
    std::vector<db::RecordChange> out;
    for (const auto& e : events)
      if (e.collection == collection) out.push_back(e);
    return out;
  }

  ApiHarness api;
  fs::path folder;
  std::mutex mutex;
  std::vector<db::RecordChange> events;
};

TEST_F(OrderWritesTest, ATrailEntryAnswersAndPublishesTheRowItStored) {
  const json items = json::array({{{"id", "p1"}, {"name", "Soup"}, {"quantity", 2}},
                                  {{"id", "p2"}, {"name", "Thé"}, {"basePrice", 2.5}}});
  // The values mix whole and fractional numbers, nested lists, accented text and an explicit null,
  // kinds whose stored form could differ from the value passed in.
  json answered = insert_trail({{"order_id", "ord000000000001"},
                                {"action_type", "items_modified"},
                                {"actor_name", "Nadia"},
                                {"summary", "Items modified: 1 -> 2 line(s), total 10.00 -> 15.00"},
                                {"financial_delta", 5.0},
                                {"customer_balance_change", 0.25},
                                {"before", {{"items", json::array()}, {"total", 10}}},
                                {"snapshot", {{"items", items}, {"total", 15.5}}},
                                {"metadata", nullptr}});
  // Fatal on failure, since the id is what the row is read back by.
  ASSERT_FALSE(answered.value("id", "").empty());
  EXPECT_EQ(answered, read_back("order_audit_logs", answered["id"]));
  auto events = published("order_audit_logs");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, "create");
  EXPECT_EQ(events[0].record, answered);
}

TEST_F(OrderWritesTest, ACreateAndAnUpdateAnswerWhatReadingTheRowGives) {
  // "0042" here and "1e3" in the update are texts that look like numbers. Were the answer or the
  // read alone to turn one into 42 or 1000, the comparison would fail.
  json created = create_order({{"status", "pending"},
                               {"total", 25.0},
                               {"tip", 2.5},
                               {"items", json::array({{{"id", "p1"}, {"quantity", 2}}})},
                               {"customer_name", "0042"}});
  EXPECT_EQ(created, read_back("orders", created["id"]));
  json updated =
      update_order(created["id"], {{"total", 30}, {"items", json::array()}, {"note", "1e3"}});
  EXPECT_EQ(updated, read_back("orders", created["id"]));
  auto events = published("orders");
  // The count is asserted fatally before an event is indexed.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].record, updated);
}

TEST_F(OrderWritesTest, AnUpdateOfSomeColumnsAnswersAndPublishesTheWholeRowAsRead) {
  json created = create_order({{"status", "pending"},
                               {"total", 25},
                               {"items", json::array({{{"id", "p1"}, {"quantity", 2}}})},
                               {"customer_name", "Nadia"}});
  // The lines sent back equal to the stored ones, one number written as a float; the total and
  // the note changed.
  json updated =
      update_order(created["id"], {{"items", json::array({{{"id", "p1"}, {"quantity", 2.0}}})},
                                   {"total", 27.5},
                                   {"note", "no onions"}});
  json stored = read_back("orders", created["id"]);
  // nlohmann compares an integer and a float by value, so a quantity of 2 equals 2.0 here; a
  // missing key or a text in place of a number still fails.
  EXPECT_EQ(updated, stored);
  EXPECT_EQ(stored["total"], 27.5);
  EXPECT_EQ(stored["note"], "no onions");
  // The name was not part of the change, so finding it in a record equal to the answer shows that
  // the answer is the whole row and not just the columns sent.
  EXPECT_EQ(stored["customer_name"], "Nadia");
  // The stamps are compared as text and strictly, so an update that kept the creation's stamp
  // fails.
  EXPECT_GT(stored["updated"].get<std::string>(), created["updated"].get<std::string>());
  auto events = published("orders");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].record, stored);
}

TEST_F(OrderWritesTest, AJsonValueWithANumberTextCannotHoldAnswersAsItReadsBack) {
  json answered = insert_trail(
      {{"order_id", "ord000000000001"},
       {"action_type", "other"},
       {"metadata", {{"ratio", std::numeric_limits<double>::quiet_NaN()}, {"lines", 2}}}});
  json stored = read_back("order_audit_logs", answered["id"]);
  EXPECT_EQ(answered, stored);
  // JSON has no NaN and nlohmann writes it as null, so null is what the row holds. The equality
  // above also needs the answer to carry null, because a NaN left in it would equal nothing.
  EXPECT_TRUE(stored["metadata"]["ratio"].is_null());
}

TEST_F(OrderWritesTest, ANumberMovesOnlyTheDaysCounterAndItsStamp) {
  // The schema file seeds the one settings record.
  auto first = api.store().reader().prepare("SELECT id FROM settings ORDER BY rowid LIMIT 1");
  ASSERT_TRUE(first.step());
  json settings = read_back("settings", first.text(0));
  // Ends the read before the writes: an SQLite statement left on its row keeps its read
  // transaction open, and later reads on that connection could still see the old row.
  first.reset();
  std::vector<std::string> numbers;
  for (int i = 0; i < 2; ++i)
    api::write_now(api.store(), [&](db::WriteContext& ctx) {
      // Each number is given in a write of its own, which is why two settings events are expected
      // below.
      numbers.push_back(allocate_number(ctx, api.store(), Source::Kiosk, "260305"));
    });
  EXPECT_EQ(numbers, (std::vector<std::string>{"260305#K0001", "260305#K0002"}));
  json stored = read_back("settings", settings["id"]);
  // The counter keeps the last number given, not the next: after K0001 and K0002 it is 2.
  // Comparing the whole object also shows that no other source's entry appeared.
  EXPECT_EQ(stored["orderCounters"], json({{"KIOSK", {{"date", "260305"}, {"seq", 2}}}}));
  EXPECT_GT(stored["updated"].get<std::string>(), settings["updated"].get<std::string>());
  // Everything else is as it was.
  json rest = stored;
  // The two fields meant to move are taken off both copies, so the comparison after the loop
  // catches a change to any other one.
  for (const char* moved : {"orderCounters", "updated"}) {
    rest.erase(moved);
    settings.erase(moved);
  }
  EXPECT_EQ(rest, settings);
  auto events = published("settings");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].action, "update");
  EXPECT_EQ(events[1].record, stored);
}

}  // namespace
}  // namespace qz::orders
