/*
 * Drives run_cloud_poller against a fake cloud service and a fake data server, both held by
 * CloudBench. The fixture replaces the hooks: sleeps return at once and count cycles, the clock
 * stands still, and status events are collected. Most tests set up the fakes, call run with a
 * number of cycles and then look at what the fakes and the events show. A test that runs the loop
 * twice must reset cycle_ and sleeps_ in between. The two stop tests use the real sleep and a real
 * thread instead.
 */
#include "src/cloud/poller.h"

#include <gtest/gtest.h>

#include <atomic>

#include "src/cloud/test_services.h"
#include "src/data_server/launcher.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

using nlohmann::json;
using testing::CloudBench;

// Runs the loop for a number of cycles with sleeps that return at once, recording what it did.
class PollerTest : public ::testing::Test {
 protected:
  PollerTest() {
    // Works on a copy, so switching the link through enabled_from_ leaves bench_.config itself as
    // it was.
    hooks_.read_config = [this] {
      ++reads_;
      CloudConfig config = bench_.config;
      // reads_ - 1 is the cycle this read belongs to (the status event reads once more).
      config.enabled = enabled_from_ <= cycle_;
      return config;
    };
    hooks_.is_server = [this] { return server_.load(); };
    hooks_.data_server = [this] { return bench_.access(); };
    hooks_.emit_status = [this](const json& status) { events_.push_back(status); };
    // This fixed instant is 2026-03-05 09:05:03Z, the received_at that the reservation test
    // expects.
    hooks_.now = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1772701503));
    };
    // The first sleep is the delay before cycle 0, so it leaves cycle_ alone; each later one
    // closes a cycle. With run(1) the first sleep returns true at 0 < 1, cycle 0 runs, and the
    // second raises cycle_ to 1 and returns false. N cycles thus record N + 1 sleeps.
    hooks_.sleep = [this](std::chrono::milliseconds d, std::stop_token) {
      sleeps_.push_back(d);
      if (sleeps_.size() > 1) ++cycle_;
      return cycle_ < cycles_;
    };
  }

  // The empty stop token can never be triggered, so the loop ends only when the sleep hook returns
  // false.
  void run(std::uint64_t cycles) {
    cycles_ = cycles;
    run_cloud_poller(runtime_, hooks_, {});
  }
  // The cycles in which the service was asked for path.
  std::vector<std::uint64_t> cycles_of(const std::string& path) {
    std::vector<std::uint64_t> out;
    for (const auto& [cycle, p] : calls_)
      if (p == path) out.push_back(cycle);
    return out;
  }
  void track_calls() {
    hooks_.data_server = [this] {
      // Each pass opens the data server once per job; note what the service saw so far.
      return bench_.access();
    };
    // The earlier hook is kept by value and called at the end, so the wrapper adds the bookkeeping
    // without changing the settings returned.
    const auto read = hooks_.read_config;
    hooks_.read_config = [this, read] {
      // Requests are filed at the next settings read, under the cycle of the read before. With 3
      // targets already filed and 5 now seen, the countdown skips three and files the last two.
      // The read that follows a heartbeat falls in the same cycle, so it files the heartbeat under
      // the right number.
      for (const auto& target : bench_.service.seen_targets()) {
        if (seen_count_-- > 0) continue;
        // A target reads "METHOD path"; only the part after the first space is kept.
        calls_.emplace_back(last_cycle_, target.substr(target.find(' ') + 1));
      }
      seen_count_ = static_cast<int>(bench_.service.seen_targets().size());
      last_cycle_ = cycle_;
      return read();
    };
  }

  CloudBench bench_;
  CloudRuntime runtime_;
  CloudPollerHooks hooks_;
  std::atomic<bool> server_{true};
  std::uint64_t enabled_from_ = 0;
  std::uint64_t cycle_ = 0;
  std::uint64_t cycles_ = 0;
  std::uint64_t last_cycle_ = 0;
  int seen_count_ = 0;
  int reads_ = 0;
  std::vector<std::chrono::milliseconds> sleeps_;
  std::vector<json> events_;
  std::vector<std::pair<std::uint64_t, std::string>> calls_;
};

// Nine cycles are numbers 0 to 8, which takes in the third heartbeat and the fifth reservation
// poll. Each heartbeat gives one event, hence three.
TEST_F(PollerTest, JobsFollowTheCycleNumber) {
  track_calls();
  run(9);
  ASSERT_GE(sleeps_.size(), 2u);
  EXPECT_EQ(sleeps_[0], std::chrono::milliseconds(30000));
  EXPECT_EQ(sleeps_[1], std::chrono::milliseconds(15000));
  hooks_.read_config();  // flush the last cycle's calls
  EXPECT_EQ(cycles_of("/api/v1/pos/heartbeat"), (std::vector<std::uint64_t>{0, 4, 8}));
  EXPECT_EQ(cycles_of("/api/v1/pos/reservations/pending"),
            (std::vector<std::uint64_t>{0, 2, 4, 6, 8}));
  EXPECT_EQ(cycles_of("/api/v1/pos/orders/pending").size(), 9u);
  EXPECT_EQ(events_.size(), 3u);
  EXPECT_TRUE(events_.back()["connected"].get<bool>());
  EXPECT_EQ(events_.back()["restaurant_status"], "open");
  EXPECT_EQ(events_.back()["last_heartbeat"], 1772701503);
  // Searches the whole serialized event, so the key would be found under whatever field it
  // appeared.
  EXPECT_EQ(events_.back().dump().find("K-secret"), std::string::npos);
}

// The mark is kept with the data: a change made after the last run before a close (or during
// the exit backup) is pushed after the next start, however late that start is.
TEST_F(PollerTest, AChangeMadeJustBeforeACloseIsPushedAfterTheNextStart) {
  const auto file = bench_.dir / std::string(kCloudPushMarkName);
  hooks_.load_mark = [file] { return read_cloud_push_mark(file); };
  // The lambda returns nothing, as ASSERT_EQ requires of the function it stands in.
  hooks_.save_mark = [file](const CloudPushMark& mark) {
    ASSERT_EQ(write_cloud_push_mark(file, mark), std::nullopt);
  };
  const auto order =
      bench_.data_server.put("orders", {{"cloud_order_id", "c1"}, {"status", "preparing"}});
  // The row records "accepted" as last pushed while the order is already "preparing", which gives
  // the first run exactly one status to push.
  bench_.data_server.put("cloud_orders", {{"cloud_id", "c1"},
                                          {"status", "mirrored"},
                                          {"pos_order_id", order["id"]},
                                          {"last_pushed_status", "accepted"}});
  run(1);
  const auto pushed = [this] {
    std::vector<std::string> out;
    bench_.service.set([&](testing::FakeCloudService& s) { out = s.pushed["c1"]; });
    return out;
  };
  EXPECT_EQ(pushed(), std::vector<std::string>{"preparing"});

  // Giving the same id makes this a change to the first order, made while no loop is running.
  bench_.data_server.put("orders",
                         {{"id", order["id"]}, {"cloud_order_id", "c1"}, {"status", "ready"}});
  // The next start, a year on: a mark taken "now" would be past the change.
  hooks_.now = [] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1924992000));
  };
  cycle_ = 0;
  // Without this the first sleep of the next run would count as the end of a cycle: cycle_ would
  // reach 1 and run(1) would stop before doing any work.
  sleeps_.clear();
  run(1);
  EXPECT_EQ(pushed(), (std::vector<std::string>{"preparing", "ready"}));
  // The mark on disk now names the order pushed last, so the second run saved its progress too.
  EXPECT_EQ(read_cloud_push_mark(file)->id, order["id"]);
}

// Cycles are counted while the link is off. From 6 on the order link runs in every cycle, but 6
// and 7 are no multiples of four, so the heartbeat waits for 8.
TEST_F(PollerTest, LinkSwitchedOnDuringCycleFiveFirstBeatsInCycleEight) {
  enabled_from_ = 6;  // read at the start of cycle 6: switched on while cycle 5 ran
  track_calls();
  run(10);
  hooks_.read_config();
  EXPECT_EQ(cycles_of("/api/v1/pos/heartbeat"), (std::vector<std::uint64_t>{8}));
  EXPECT_EQ(cycles_of("/api/v1/pos/orders/pending").front(), 6u);
}

// Both statuses are answers, so neither is "unreachable": 503 becomes "heartbeat_failed" and 401
// "unauthorized". One cycle holds one heartbeat and therefore one event.
TEST_F(PollerTest, FailedHeartbeatTellsThePagesOnce) {
  bench_.service.set([](testing::FakeCloudService& s) { s.heartbeat_status = 503; });
  run(1);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_FALSE(events_[0]["connected"].get<bool>());
  EXPECT_EQ(events_[0]["last_error"], "heartbeat_failed");
  bench_.service.set([](testing::FakeCloudService& s) { s.heartbeat_status = 401; });
  cycle_ = 0;
  sleeps_.clear();
  run(1);
  EXPECT_EQ(events_.back()["last_error"], "unauthorized");
}

TEST_F(PollerTest, ConnectedFollowsTheLastAnswerAndOffIsOff) {
  run(1);
  ASSERT_FALSE(events_.empty());
  EXPECT_TRUE(events_.back()["connected"].get<bool>());

  // Nothing answers at all any more: the next heartbeat turns the chip off.
  const std::string answering = bench_.config.base_url;
  // Port 1 on the loopback address stands for a service where nothing listens, so the request
  // fails without any HTTP status.
  bench_.config.base_url = "http://127.0.0.1:1/api/v1/pos";
  cycle_ = 0;
  sleeps_.clear();
  run(1);
  EXPECT_FALSE(events_.back()["connected"].get<bool>());
  EXPECT_EQ(events_.back()["last_error"], "unreachable");

  bench_.config.base_url = answering;
  cycle_ = 0;
  sleeps_.clear();
  run(1);
  ASSERT_TRUE(events_.back()["connected"].get<bool>());
  // Switched off: not connected from the next cycle on, and switched on again, not until a
  // heartbeat answers.
  enabled_from_ = 100;
  cycle_ = 0;
  sleeps_.clear();
  run(1);
  // A cycle with the link off emits no event, so the status is built from the runtime directly;
  // events_.back() would still show the earlier connection.
  EXPECT_FALSE(cloud_status_json(bench_.config, runtime_)["connected"].get<bool>());
}

// Cycle 0 would run all three jobs on a server terminal, so four cycles without a request show
// that the role check comes before each of them.
TEST_F(PollerTest, ClientTerminalMakesNoRequest) {
  server_ = false;
  run(4);
  EXPECT_TRUE(bench_.service.seen().empty());
  EXPECT_TRUE(bench_.data_server.seen().empty());
  EXPECT_TRUE(events_.empty());
}

// Three cycles poll reservations twice, in 0 and 2, so the second poll meets the row staged by the
// first. The number 42 is stored as the text "42", the entry with id false is skipped, and "o'k"
// checks that a quote in an id survives the lookup filter and finds its existing row.
TEST_F(PollerTest, PendingReservationsAreStagedOnceEach) {
  bench_.service.set([](testing::FakeCloudService& s) {
    s.pending_reservations =
        json::parse(R"([{"id": 42, "party": 4}, {"id": false}, {"id": "o'k"}])");
  });
  bench_.data_server.put("cloud_reservations", {{"cloud_id", "o'k"}, {"status", "mirrored"}});
  run(3);
  const auto rows = bench_.data_server.rows("cloud_reservations");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["cloud_id"], "42");
  EXPECT_EQ(rows[1]["status"], "pending");
  EXPECT_EQ(rows[1]["payload"], json::parse(R"({"id": 42, "party": 4})"));
  EXPECT_EQ(rows[1]["received_at"], "2026-03-05 09:05:03Z");
}

// Settings go through the real writer and reader here, so the key takes the same way to disk as in
// the program.
TEST_F(PollerTest, TwoCyclesMirrorTheServiceAndTheKeyNeverLandsOnDisk) {
  const CloudFiles files{bench_.dir, bench_.dir / "user" / "cloud_key"};
  ServerMode server;
  server.value = true;
  ASSERT_EQ(set_cloud_config(&server, files, bench_.config.base_url, "K-secret", true),
            std::nullopt);
  hooks_.read_config = [files] { return read_cloud_config(files); };
  bench_.service.set([](testing::FakeCloudService& s) {
    s.pending_orders = json::parse(R"([{"id": 1001, "order_number": "W-1"}])");
    s.pending_reservations = json::parse(R"([{"id": 77}])");
  });
  const auto order =
      bench_.data_server.put("orders", {{"status", "preparing"}, {"cloud_order_id", "9"}});
  bench_.data_server.put(
      "cloud_orders", {{"cloud_id", "9"}, {"status", "mirrored"}, {"pos_order_id", order["id"]}});
  // The capture starts before the run so that the lines of both cycles are searched below.
  testing::LogCapture log;
  run(2);
  // One row was put there by the test and one comes from pending order 1001. Order 9 is pushed
  // once although the order link ran twice.
  EXPECT_EQ(bench_.data_server.rows("cloud_orders").size(), 2u);
  EXPECT_EQ(bench_.data_server.rows("cloud_reservations").size(), 1u);
  bench_.service.set([](testing::FakeCloudService& s) {
    EXPECT_EQ(s.pushed["9"], std::vector<std::string>{"preparing"});
  });
  // The walk includes the key file itself, which lies under the same directory, so it too must not
  // hold the key in clear text.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bench_.dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("K-secret"), std::string::npos) << entry.path();
  }
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("K-secret"), std::string::npos) << line;
}

// The loop is in its 30 s first delay, or has not reached it yet, when stop is requested. Ending
// within 5 s shows the wait was cut, and the empty request list shows that no cycle began.
TEST_F(PollerTest, StopRequestEndsTheWaitAtOnce) {
  std::jthread poller([this](std::stop_token stop) {
    CloudPollerHooks real = hooks_;
    real.sleep = sleep_unless_stopped;
    run_cloud_poller(runtime_, real, stop);
  });
  const auto start = std::chrono::steady_clock::now();
  poller.request_stop();
  poller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(bench_.service.seen().empty());
}

// A peer that takes the connection and never answers holds neither the exit nor the join: the
// request in flight is cut when stop is requested (the clients' own limit is 15 s).
TEST_F(PollerTest, StopCutsARequestToAPeerThatNeverAnswers) {
  for (const bool service_silent : {true, false}) {
    SCOPED_TRACE(service_silent ? "the service is silent" : "the data server is silent");
    testing::LoopbackListener silent;
    ASSERT_TRUE(silent.ok());
    CloudPollerHooks real = hooks_;
    real.sleep = sleep_unless_stopped;
    // No first delay, so the pass starts at once and the 300 ms below give it time to get stuck in
    // a request.
    real.first_delay = std::chrono::milliseconds(0);
    if (service_silent) {
      bench_.config.base_url = fmt::format("http://127.0.0.1:{}/api/v1/pos", silent.port());
    } else {
      // In this round the service still answers the heartbeat; the pass stalls later, when it
      // turns to the data server.
      set_data_server_port_for_tests(silent.port());
    }
    std::jthread poller(
        [this, &real](std::stop_token stop) { run_cloud_poller(runtime_, real, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    poller.request_stop();
    poller.join();
    // The bound lies well under the clients' 15 s limit, so a request that merely timed out would
    // fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Both addresses are put back, so the next round has only one silent peer and later tests find
    // the usual data server port.
    set_data_server_port_for_tests(static_cast<std::uint16_t>(bench_.data_server.port()));
    bench_.config.base_url = bench_.service.base_url();
  }
  // The heartbeat cut short tells the pages nothing.
  for (const auto& event : events_) EXPECT_NE(event["last_error"], "unreachable");
}

}  // namespace
}  // namespace quenzo
