#include "src/cloud/orders.h"

#include <gtest/gtest.h>

#include <fstream>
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
  // "Delivery" and "Ready" show that case matters: the first keeps a driven order at "ready", the
  // second is an unknown status and becomes "accepted".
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
  // "cancelled" passes even after "completed", but not after itself. "delivered" and "cancelled"
  // have no rank, so "accepted" with rank 1 counts as a step forward after either.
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

// Each test starts with an empty mark, so its first run considers the online orders from the
// beginning.
class OrderLinkTest : public ::testing::Test {
 protected:
  // One poller cycle without a stop token. It changes mark_, which the next call then continues
  // from.
  std::optional<std::string> run() {
    return poll_cloud_orders(
        bench_.config, bench_.access(), [] { return std::chrono::system_clock::now(); }, mark_);
  }
  // A taken order: its POS order and its mirrored row.
  std::string taken(const std::string& cloud_id, json pos_order, const std::string& last) {
    // The order is stored first because the data server hands out the id that the row must point
    // back to. Without that match push_status_of would ignore the order.
    pos_order["cloud_order_id"] = cloud_id;
    const auto order = bench_.data_server.put("orders", std::move(pos_order));
    bench_.data_server.put("cloud_orders", {{"cloud_id", cloud_id},
                                            {"status", "mirrored"},
                                            {"pos_order_id", order["id"]},
                                            {"last_pushed_status", last}});
    return order["id"];
  }
  // The status words the service received for this order, oldest first; empty when there were
  // none.
  std::vector<std::string> pushed(const std::string& cloud_id) {
    std::vector<std::string> out;
    bench_.service.set([&](testing::FakeCloudService& s) { out = s.pushed[cloud_id]; });
    return out;
  }
  std::string last_pushed(const std::string& cloud_id) {
    for (const auto& row : bench_.data_server.rows("cloud_orders"))
      if (row["cloud_id"] == cloud_id) return row.value("last_pushed_status", "");
    // Tells a missing row apart from a row whose last pushed status is empty.
    return "<no row>";
  }

  CloudBench bench_;
  CloudPushMark mark_;
};

TEST_F(OrderLinkTest, PendingOrdersAreStagedOnceEach) {
  bench_.service.set([](testing::FakeCloudService& s) {
    // Of the six entries only two can be staged: null, missing and boolean ids are unusable, and
    // the second 1001 is a repeat. The id with a quote and a backslash would break the lookup
    // filter if it were not escaped.
    s.pending_orders = json::parse(R"([
      {"id": 1001, "order_number": "W-1", "order_type": "delivery", "items": [1]},
      {"id": "it's\\one", "order_number": 17},
      {"id": null}, {"order_number": "none"}, {"id": true},
      {"id": 1001, "order_number": "W-1 again"}
    ])");
  });
  ASSERT_EQ(run(), std::nullopt);
  // The service still lists the same orders, so the second run must find the rows of the first and
  // add nothing.
  ASSERT_EQ(run(), std::nullopt);
  const auto rows = bench_.data_server.rows("cloud_orders");
  ASSERT_EQ(rows.size(), 2u);
  // The numeric id is stored as text, and the row keeps the first "W-1", not the later "W-1
  // again".
  EXPECT_EQ(rows[0]["cloud_id"], "1001");
  EXPECT_EQ(rows[0]["cloud_order_number"], "W-1");
  EXPECT_EQ(rows[0]["order_type"], "delivery");
  EXPECT_EQ(rows[0]["status"], "pending");
  EXPECT_EQ(rows[0]["payload"]["items"], json::array({1}));
  EXPECT_TRUE(std::regex_match(rows[0]["received_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(rows[1]["cloud_id"], "it's\\one");
  // The order number 17 is not a string, so it is stored as empty.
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
  // Rejected but without a POS order id, so there is nothing to put in an acknowledgement and none
  // may be sent.
  bench_.data_server.put("cloud_orders", {{"cloud_id", "7"}, {"status", "rejected"}});
  // The fake service goes on listing the orders after an acknowledgement, so two runs give two
  // acknowledgements for each taken order.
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
    // The slash and the quote are percent-encoded, which keeps the id within one path segment.
    if (r.target == "/api/v1/pos/orders/a%2Fb%27c/ack") encoded = true;
  }
  EXPECT_TRUE(encoded);
  // Orders that already have a row are not staged a second time.
  EXPECT_EQ(bench_.data_server.rows("cloud_orders").size(), 3u);
}

TEST_F(OrderLinkTest, StatusIsPushedWhenItMovesTheOrderOn) {
  // Nothing was pushed before and the POS status has no word of its own, so the service gets
  // "accepted".
  taken("c1", {{"status", "sent_to_kitchen"}}, "");
  taken("c2",
        {{"status", "ready"},
         {"order_type", "delivery"},
         {"livreur_id", "d1"},
         {"livreur_name", "Sam"},
         {"livreur_phone", "0600"}},
        "preparing");
  // The service already holds "ready" with rank 3, so "preparing" with rank 2 would move the order
  // back and must stay unsent.
  taken("c3", {{"status", "preparing"}}, "ready");
  // Has a driver id but no name or phone, to show that these fields are then absent from the body.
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
  // An order that is not pushed leaves its row unchanged.
  EXPECT_EQ(last_pushed("c3"), "ready");
  // Taken once, the next cycle has nothing new to say.
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1").size(), 1u);
  EXPECT_EQ(pushed("c2").size(), 1u);
}

TEST_F(OrderLinkTest, RefusedStepStoresWhatTheServiceHolds) {
  bench_.service.set([](testing::FakeCloudService& s) {
    // Refuses the push with 422 and holds "delivered", a word outside the ranks, which the link
    // must fetch and store in place of its own "accepted".
    s.status_push_answer = 422;
    s.held_status["c1"] = "delivered";
  });
  const auto id = taken("c1", {{"status", "preparing"}}, "accepted");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(last_pushed("c1"), "delivered");
  // The refusal settled it: nothing is sent again until the order changes.
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1").size(), 1u);

  bench_.service.set([](testing::FakeCloudService& s) { s.status_push_answer = 204; });
  // Storing the order again under its id gives it a new change time, which brings it back into the
  // set of changed orders.
  bench_.data_server.put("orders", {{"id", id}, {"cloud_order_id", "c1"}, {"status", "ready"}});
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(last_pushed("c1"), "delivered");  // only 200 and 422 write
  ASSERT_EQ(run(), std::nullopt);             // and anything else is sent again
  // One "preparing" from the first run, then "ready" once as a changed order and once from the
  // retry list.
  EXPECT_EQ(pushed("c1").size(), 3u);
  bench_.service.set([](testing::FakeCloudService& s) { s.status_push_answer = 200; });
  ASSERT_EQ(run(), std::nullopt);
  ASSERT_EQ(run(), std::nullopt);
  // The fourth push gets its 200 and is recorded; the run after it adds nothing.
  EXPECT_EQ(pushed("c1"), (std::vector<std::string>{"preparing", "ready", "ready", "ready"}));
  EXPECT_EQ(last_pushed("c1"), "ready");
}

// The service deleted one order (404) and stumbled on another (500): the three others are
// pushed in the same run, the two are tried again alone in the next runs, and the mark moves on.
TEST_F(OrderLinkTest, ARefusedPushInTheMiddleHoldsBackOnlyThatOrder) {
  bench_.service.set([](testing::FakeCloudService& s) {
    // Answers for single orders override the general one, so the failures sit between orders that
    // succeed.
    s.status_push_answer_for["c2"] = 404;
    s.status_push_answer_for["c4"] = 500;
  });
  std::vector<std::string> ids;
  for (int i = 1; i <= 5; ++i)
    ids.push_back(taken(fmt::format("c{}", i), {{"status", "preparing"}}, "accepted"));
  ASSERT_EQ(run(), std::nullopt);
  for (const char* told : {"c1", "c3", "c5"})
    EXPECT_EQ(pushed(told), std::vector<std::string>{"preparing"}) << told;
  // The mark stands at the fifth order although the second and fourth failed: those two are
  // carried by the retry list instead.
  EXPECT_EQ(mark_.id, ids[4]);
  EXPECT_EQ(mark_.retry, (std::vector<CloudPushRetry>{{ids[1], 1}, {ids[3], 1}}));

  // The service is back for one of them.
  bench_.service.set([](testing::FakeCloudService& s) { s.status_push_answer_for.erase("c4"); });
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c4"), (std::vector<std::string>{"preparing", "preparing"}));
  EXPECT_EQ(last_pushed("c4"), "preparing");
  // c2 failed again and its count rose from 1 to 2, while c4 was accepted and left the list.
  EXPECT_EQ(mark_.retry, (std::vector<CloudPushRetry>{{ids[1], 2}}));
  EXPECT_EQ(pushed("c1").size(), 1u);

  // A later change of another order still goes out at once.
  bench_.data_server.put("orders", {{"id", ids[0]}, {"cloud_order_id", "c1"}, {"status", "ready"}});
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1"), (std::vector<std::string>{"preparing", "ready"}));
  // One push of c2 in each of the three runs so far. The change to c1 neither waits for it nor
  // causes an extra attempt.
  EXPECT_EQ(pushed("c2").size(), 3u);

  // One that never gets through waits for its next change.
  mark_.retry.front().tries = kStatusPushTries;
  // The count is already at the limit, so this fourth push of c2 raises it past kStatusPushTries
  // and the entry is dropped.
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_TRUE(mark_.retry.empty());
  ASSERT_EQ(run(), std::nullopt);
  // The run after the drop sends nothing, since c2 has not changed and lies behind the mark.
  EXPECT_EQ(pushed("c2").size(), 4u);
}

TEST(CloudPushMark, IsKeptInAFileAndReadBack) {
  CloudBench bench;
  const auto file = bench.dir / std::string(kCloudPushMarkName);
  // A file that does not exist gives no mark, as on a first start.
  EXPECT_EQ(read_cloud_push_mark(file), std::nullopt);
  const CloudPushMark mark{"2030-01-01 00:00:00.000004Z", "r00004", {{"r00002", 3}}};
  ASSERT_EQ(write_cloud_push_mark(file, mark), std::nullopt);
  EXPECT_EQ(read_cloud_push_mark(file), mark);
  // Text that is not JSON, an object without "updated" and an array must each give no mark at all
  // rather than a half-filled one.
  for (const char* text : {"garbage", R"({"id":"x"})", "[]"}) {
    std::ofstream(file, std::ios::trunc) << text;
    EXPECT_EQ(read_cloud_push_mark(file), std::nullopt) << text;
  }
}

TEST_F(OrderLinkTest, RefundAfterDeliveryIsStillPushed) {
  // The word equals the last one pushed, so the first run has nothing to send.
  const auto id = taken("c1", {{"status", "completed"}}, "completed");
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_TRUE(pushed("c1").empty());
  // The refund changes the order after the row was last written, which lifts the rule that a
  // finished order stays finished. It maps to "cancelled", which may follow "completed".
  bench_.data_server.put("orders", {{"id", id}, {"cloud_order_id", "c1"}, {"status", "refunded"}});
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(pushed("c1"), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(last_pushed("c1"), "cancelled");
}

// A long history costs nothing per cycle: only the orders changed since the last run are read,
// and a burst of changes is worked through a batch at a time.
TEST_F(OrderLinkTest, StatusPushReadsOnlyWhatChangedAndBoundsEachRun) {
  constexpr int kHistory = 10000;
  std::vector<std::string> ids;
  for (int i = 0; i < kHistory; ++i)
    ids.push_back(taken(fmt::format("c{}", i), {{"status", "completed"}}, "completed"));
  // The poller starts now: the history is behind its mark.
  const auto last_row = bench_.data_server.rows("cloud_orders").back();
  // In taken() the queue row is stored after its order, so the time of the last row lies behind no
  // order in the history.
  mark_ = {last_row["updated"].get<std::string>(), "", {}};

  struct Counts {
    std::size_t data_server, service, pushes;
  };
  // Measures one run by comparing the request logs before and after it, so the setup and earlier
  // runs do not count.
  const auto counted_run = [&] {
    const auto ds = bench_.data_server.seen().size();
    const auto cloud = bench_.service.seen().size();
    EXPECT_EQ(run(), std::nullopt);
    Counts c{bench_.data_server.seen().size() - ds, bench_.service.seen().size() - cloud, 0};
    // Only the status posts are pushes; the request for pending orders is counted under service
    // alone.
    for (std::size_t i = cloud; i < bench_.service.seen().size(); ++i)
      if (bench_.service.seen()[i].target.ends_with("/status")) ++c.pushes;
    return c;
  };
  // Health, sign-in and the one read of changed orders; the service is asked for its pending.
  const Counts idle = counted_run();
  EXPECT_LE(idle.data_server, 5u);
  // With 10000 finished orders behind the mark, the service still gets just the one request.
  EXPECT_EQ(idle.service, 1u);

  // 250 refunds at once: at most one batch per run, each order pushed once.
  constexpr std::size_t kChanged = 250;
  for (std::size_t i = 0; i < kChanged; ++i)
    bench_.data_server.put(
        "orders",
        {{"id", ids[i]}, {"cloud_order_id", fmt::format("c{}", i)}, {"status", "refunded"}});
  std::size_t pushes = 0;
  // With batches of 100 the 250 changes need three runs, 100, 100 and 50. The fourth shows that
  // nothing is left over or sent twice.
  for (int cycle = 0; cycle < 4; ++cycle) {
    const Counts c = counted_run();
    EXPECT_LE(c.pushes, static_cast<std::size_t>(kStatusPushBatch));
    // Each pushed order costs two requests on the data server: the lookup of its queue row and the
    // update of the last pushed status.
    EXPECT_LE(c.data_server, idle.data_server + 2 * kStatusPushBatch);
    // One request for the pending orders plus one for each push; a successful push needs no
    // further call.
    EXPECT_EQ(c.service, 1 + c.pushes);
    pushes += c.pushes;
  }
  EXPECT_EQ(pushes, kChanged);
  EXPECT_EQ(pushed("c0"), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(pushed("c249"), std::vector<std::string>{"cancelled"});
  // c249 is the last order changed, so c250 is the first that must have stayed quiet.
  EXPECT_TRUE(pushed("c250").empty());
  // Told, the refunds leave the push: the run is idle again.
  const Counts after = counted_run();
  EXPECT_EQ(after.data_server, idle.data_server);
  EXPECT_EQ(after.service, 1u);
}

TEST_F(OrderLinkTest, FailedLookupSkipsTheOrderForThisCycle) {
  bench_.service.set(
      [](testing::FakeCloudService& s) { s.pending_orders = json::parse(R"([{"id": 5}])"); });
  // Only listing cloud_orders fails. The rest of the data server works, so the run gets as far as
  // the order.
  bench_.data_server.set(
      [](testing::StandInDataServer& d) { d.failing_lists.insert("cloud_orders"); });
  testing::LogCapture log;
  // A failed lookup of one order is logged but is not an error of the run.
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_TRUE(
      log.has("[WARN] [cloud] lookup of order 5 failed, skipped this cycle: pb list "
              "cloud_orders HTTP 500 Internal Server Error"));
  // Staging without knowing whether a row exists could create a duplicate, so no row may appear.
  EXPECT_TRUE(bench_.data_server.rows("cloud_orders").empty());
}

TEST_F(OrderLinkTest, AnAnswerPastTheCapIsRefusedAndStagesNothing) {
  bench_.service.set([](testing::FakeCloudService& s) {
    // The note alone is as long as the limit, so the JSON around it takes the answer over. The
    // small second order goes down with it, because the answer is refused as a whole.
    s.pending_orders =
        json::array({{{"id", 1}, {"note", std::string(kCloudAnswerLimit, 'x')}}, {{"id", 2}}});
  });
  EXPECT_EQ(run(),
            fmt::format("cloud call failed: answer larger than {} bytes", kCloudAnswerLimit));
  EXPECT_TRUE(bench_.data_server.rows("cloud_orders").empty());
}

TEST_F(OrderLinkTest, UnhealthyDataServerStopsTheRunBeforeTheService) {
  // The data server is opened before the first call to the service, so an unhealthy one must end
  // the run with no request sent there.
  bench_.data_server.set([](testing::StandInDataServer& d) { d.healthy = false; });
  EXPECT_EQ(run(), "pb not healthy");
  EXPECT_TRUE(bench_.service.seen().empty());
}

}  // namespace
}  // namespace quenzo
