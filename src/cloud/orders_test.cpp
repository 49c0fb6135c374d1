#include "src/cloud/orders.h"

#include <gtest/gtest.h>

#include <regex>

#include "src/cloud/test_services.h"
#include "src/testing/log_capture.h"

namespace quenzo {
namespace {

using nlohmann::json;
using testing::CloudBench;

TEST(CloudOrderStatus, PosStatusesMapToTheServiceWords) {
  struct Case {
    const char* status;
    const char* type;
    bool driver;
    const char* word;
  };
  const Case cases[] = {
      {"ready", "delivery", true, "out_for_delivery"},
      {"ready", "Delivery", true, "ready"},
      {"ready", "delivery", false, "ready"},
      {"ready", "takeaway", true, "ready"},
      {"served", "", false, "completed"},
      {"completed", "", false, "completed"},
      {"cooking", "", false, "preparing"},
      {"in_preparation", "", false, "preparing"},
      {"preparing", "", false, "preparing"},
      {"refunded", "", false, "cancelled"},
      {"cancelled", "", false, "cancelled"},
      {"out_for_delivery", "", false, "out_for_delivery"},
      {"sent_to_kitchen", "", false, "accepted"},
      {"", "", false, "accepted"},
      {"Ready", "delivery", true, "accepted"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_cloud_order_status(c.status, c.type, c.driver), c.word) << c.status;
  }
}

TEST(CloudOrderStatus, OnlyNewsIsPushed) {
  struct Case {
    const char* word;
    const char* last;
    bool push;
  };
  const Case cases[] = {
      {"accepted", "", true},           {"preparing", "ready", false},
      {"cancelled", "completed", true}, {"cancelled", "cancelled", false},
      {"accepted", "cancelled", true},  {"accepted", "delivered", true},
      {"ready", "ready", false},        {"completed", "out_for_delivery", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(should_push_status(c.word, c.last), c.push) << c.word << " after " << c.last;
  }
}

class OrderLinkTest : public ::testing::Test {
 protected:
  std::optional<std::string> run() {
    return poll_cloud_orders(bench_.config, bench_.access(),
                             [] { return std::chrono::system_clock::now(); });
  }
  // A taken order: its POS order and its mirrored row.
  std::string taken(const std::string& cloud_id, json pos_order, const std::string& last) {
    const auto order = bench_.data_server.put("orders", std::move(pos_order));
    bench_.data_server.put("cloud_orders", {{"cloud_id", cloud_id},
                                            {"status", "mirrored"},
                                            {"pos_order_id", order["id"]},
                                            {"last_pushed_status", last}});
    return order["id"];
  }
  std::vector<std::string> pushed(const std::string& cloud_id) {
    std::vector<std::string> out;
    bench_.service.set([&](testing::FakeCloudService& s) { out = s.pushed[cloud_id]; });
    return out;
  }
  std::string last_pushed(const std::string& cloud_id) {
    for (const auto& row : bench_.data_server.rows("cloud_orders"))
      if (row["cloud_id"] == cloud_id) return row.value("last_pushed_status", "");
    return "<no row>";
  }

  CloudBench bench_;
};

TEST_F(OrderLinkTest, PendingOrdersAreStagedOnceEach) {
  bench_.service.set([](testing::FakeCloudService& s) {
    s.pending_orders = json::parse(R"([
      {"id": 1001, "order_number": "W-1", "order_type": "delivery", "items": [1]},
      {"id": "it's\\one", "order_number": 17},
      {"id": null}, {"order_number": "none"}, {"id": true},
      {"id": 1001, "order_number": "W-1 again"}
    ])");
  });
  ASSERT_EQ(run(), std::nullopt);
  ASSERT_EQ(run(), std::nullopt);
  const auto rows = bench_.data_server.rows("cloud_orders");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["cloud_id"], "1001");
  EXPECT_EQ(rows[0]["cloud_order_number"], "W-1");
  EXPECT_EQ(rows[0]["order_type"], "delivery");
  EXPECT_EQ(rows[0]["status"], "pending");
  EXPECT_EQ(rows[0]["payload"]["items"], json::array({1}));
  EXPECT_TRUE(std::regex_match(rows[0]["received_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(rows[1]["cloud_id"], "it's\\one");
  EXPECT_EQ(rows[1]["cloud_order_number"], "");
  // A pending row is neither acknowledged nor pushed.
  for (const auto& target : bench_.service.seen_targets()) {
    EXPECT_EQ(target.find("/ack"), std::string::npos) << target;
    EXPECT_EQ(target.find("/status"), std::string::npos) << target;
  }
}

TEST_F(OrderLinkTest, TakenOrdersAreAcknowledgedWhileTheServiceListsThem) {
  bench_.service.set([](testing::FakeCloudService& s) {
    s.pending_orders = json::parse(R"([{"id": 1001}, {"id": "a/b'c"}, {"id": 7}])");
  });
  bench_.data_server.put("cloud_orders",
                         {{"cloud_id", "1001"}, {"status", "mirrored"}, {"pos_order_id", "po1"}});
  bench_.data_server.put("cloud_orders",
                         {{"cloud_id", "a/b'c"}, {"status", "rejected"}, {"pos_order_id", "po2"}});
  bench_.data_server.put("cloud_orders", {{"cloud_id", "7"}, {"status", "rejected"}});
  ASSERT_EQ(run(), std::nullopt);
  ASSERT_EQ(run(), std::nullopt);
  bench_.service.set([](testing::FakeCloudService& s) {
    EXPECT_EQ(s.acks["1001"], 2);
    EXPECT_EQ(s.acks["a/b'c"], 2);
    EXPECT_EQ(s.acks.count("7"), 0u);
  });
  bool encoded = false;
  for (const auto& r : bench_.service.seen()) {
    if (r.target == "/api/v1/pos/orders/1001/ack") {
      EXPECT_EQ(r.body, R"({"pos_order_id":"po1"})");
    }
    if (r.target == "/api/v1/pos/orders/a%2Fb%27c/ack") encoded = true;
  }
  EXPECT_TRUE(encoded);
  EXPECT_EQ(bench_.data_server.rows("cloud_orders").size(), 3u);
}

TEST_F(OrderLinkTest, StatusIsPushedWhenItMovesTheOrderOn) {
  taken("c1", {{"status", "sent_to_kitchen"}}, "");
  taken("c2",
        {{"status", "ready"},
         {"order_type", "delivery"},
         {"livreur_id", "d1"},
         {"livreur_name", "Sam"},
         {"livreur_phone", "0600"}},
        "preparing");
  taken("c3", {{"status", "preparing"}}, "ready");
  taken("c4", {{"status", "ready"}, {"order_type", "delivery"}, {"livreur_id", "d1"}}, "");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1"), std::vector<std::string>{"accepted"});
  EXPECT_EQ(last_pushed("c1"), "accepted");
  EXPECT_EQ(pushed("c2"), std::vector<std::string>{"out_for_delivery"});
  bench_.service.set([](testing::FakeCloudService& s) {
    EXPECT_EQ(s.pushed_bodies["c2"], json::parse(R"({"status":"out_for_delivery",
        "delivery_man_name":"Sam","delivery_man_phone":"0600"})"));
    EXPECT_EQ(s.pushed_bodies["c4"], json::parse(R"({"status":"out_for_delivery"})"));
  });
  EXPECT_TRUE(pushed("c3").empty());
  EXPECT_EQ(last_pushed("c3"), "ready");
  // Taken once, the next cycle has nothing new to say.
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1").size(), 1u);
  EXPECT_EQ(pushed("c2").size(), 1u);
}

TEST_F(OrderLinkTest, RefusedStepStoresWhatTheServiceHolds) {
  bench_.service.set([](testing::FakeCloudService& s) {
    s.status_push_answer = 422;
    s.held_status["c1"] = "delivered";
  });
  taken("c1", {{"status", "preparing"}}, "accepted");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(last_pushed("c1"), "delivered");
  bench_.service.set([](testing::FakeCloudService& s) { s.status_push_answer = 204; });
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(last_pushed("c1"), "delivered");  // only 200 and 422 write
  EXPECT_EQ(pushed("c1").size(), 2u);
}

TEST_F(OrderLinkTest, RefundAfterDeliveryIsStillPushed) {
  const auto id = taken("c1", {{"status", "completed"}}, "completed");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_TRUE(pushed("c1").empty());
  bench_.data_server.put("orders", {{"id", id}, {"status", "refunded"}});
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1"), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(last_pushed("c1"), "cancelled");
}

TEST_F(OrderLinkTest, StatusPushFollowsEveryMirroredRow) {
  for (int i = 0; i < 201; ++i) taken(fmt::format("c{}", i), {{"status", "preparing"}}, "");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c0").size(), 1u);
  EXPECT_EQ(pushed("c200").size(), 1u);
}

TEST_F(OrderLinkTest, FailedLookupSkipsTheOrderForThisCycle) {
  bench_.service.set(
      [](testing::FakeCloudService& s) { s.pending_orders = json::parse(R"([{"id": 5}])"); });
  bench_.data_server.set(
      [](testing::StandInDataServer& d) { d.failing_lists.insert("cloud_orders"); });
  testing::LogCapture log;
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_TRUE(
      log.has("[WARN] [cloud] lookup of order 5 failed, skipped this cycle: pb list "
              "cloud_orders HTTP 500 Internal Server Error"));
  EXPECT_TRUE(bench_.data_server.rows("cloud_orders").empty());
}

TEST_F(OrderLinkTest, UnhealthyDataServerStopsTheRunBeforeTheService) {
  bench_.data_server.set([](testing::StandInDataServer& d) { d.healthy = false; });
  EXPECT_EQ(run(), "pb not healthy");
  EXPECT_TRUE(bench_.service.seen().empty());
}

}  // namespace
}  // namespace quenzo
