// A test-only job on a real data folder: it writes through the single writer, its events follow
// its commit, a failed run leaves nothing behind, and stop() is final.
#include "server/jobs/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "server/api/api_test_support.h"

namespace qz::jobs {
namespace {

using namespace std::chrono_literals;

// Builds a time from local calendar fields, converting to tm's years since 1900 and months from 0.
// Like next_after it leaves summer time to mktime, so the expectations hold in whichever time zone
// the test runs.
Clock::time_point local(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&t));
}

TEST(Schedule, NextRun) {
  struct Case {
    const char* name;
    Schedule schedule;
    Clock::time_point now, next;
  };
  auto base = local(2026, 3, 10, 1, 0);
  // The "exactly now" case pins the strict comparison: a 01:00 job asked at 01:00 gets tomorrow,
  // otherwise a finished run could come due again at the same instant.
  for (const Case& c : {
           Case{"interval", Schedule::every(15min), base, base + 15min},
           Case{"daily, later today", Schedule::daily(2, 30), base, local(2026, 3, 10, 2, 30)},
           Case{"daily, already past", Schedule::daily(0, 15), base, local(2026, 3, 11, 0, 15)},
           Case{"daily, exactly now", Schedule::daily(1, 0), base, local(2026, 3, 11, 1, 0)},
           Case{"daily, month end", Schedule::daily(0, 0), local(2026, 3, 31, 23, 0),
                local(2026, 4, 1, 0, 0)},
       })
    EXPECT_EQ(c.schedule.next_after(c.now), c.next) << c.name;
  EXPECT_THROW(Schedule::daily(24, 0), std::invalid_argument);
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api.create_collection({{"name", "tickets"},
                           {"listRule", ""},
                           {"viewRule", ""},
                           {"fields", {{{"name", "title"}, {"type", "text"}}}}});
    // Counts the changed row through a separate connection, which sees only committed data; a
    // count of 0 means the event went out before its commit.
    api.store().on_change([this](const db::RecordChange& c) {
      db::Connection fresh(api.store().database_file(), true);
      auto st = fresh.prepare("SELECT COUNT(*) FROM tickets WHERE id = ?");
      st.bind(1, c.record.value("id", ""));
      st.step();
      std::lock_guard lock(mutex);
      published.push_back(c.record.value("title", ""));
      if (st.integer(0) == 0) published_early = true;
    });
  }

  // Writes through the run's own context, so the ticket is committed or rolled back with that run.
  static void add_ticket(JobContext& jc, const std::string& title) {
    records::create_record(jc.write, jc.store, *jc.schema, *jc.schema->find("tickets"),
                           {{"title", title}}, jc.system());
  }

  long long tickets() {
    auto st = api.store().reader().prepare("SELECT COUNT(*) FROM tickets");
    st.step();
    return st.integer(0);
  }

  // Waits for `n` runs, for at most a few seconds (the jobs are due every few milliseconds).
  bool wait_runs(std::atomic<int>& runs, int n) {
    // 500 sleeps of 10 ms bound the wait at about 5 s.
    for (int i = 0; i < 500 && runs < n; ++i) std::this_thread::sleep_for(10ms);
    return runs >= n;
  }

  api::testing::ApiHarness api;
  std::mutex mutex;
  std::vector<std::string> published;
  bool published_early = false;
};

TEST_F(SchedulerTest, RunsWriteTogetherAndPublishAfterCommit) {
  std::atomic<int> runs{0};
  Scheduler jobs(api.store());
  jobs.every("test.tickets", 5ms, [&](JobContext& jc) {
    // Counted on entry, before the writes, so wait_runs can return while a run is still under way.
    int n = ++runs;
    add_ticket(jc, "run " + std::to_string(n) + " a");
    add_ticket(jc, "run " + std::to_string(n) + " b");
  });
  jobs.start();
  ASSERT_TRUE(wait_runs(runs, 2));
  jobs.stop();
  // Read only after stop() has waited for the last run; 3 runs must then have left 6 tickets and 6
  // events.
  int total = runs;
  EXPECT_EQ(tickets(), 2 * total);
  std::lock_guard lock(mutex);
  ASSERT_EQ(published.size(), static_cast<std::size_t>(2 * total));
  EXPECT_EQ(published[0], "run 1 a");
  EXPECT_EQ(published[1], "run 1 b");
  EXPECT_FALSE(published_early);
}

TEST_F(SchedulerTest, FailedRunRollsBackAndTheNextStillComes) {
  std::atomic<int> runs{0};
  Scheduler jobs(api.store());
  jobs.every("test.flaky", 5ms, [&](JobContext& jc) {
    int n = ++runs;
    add_ticket(jc, "run " + std::to_string(n));
    // Thrown after the insert, so the test covers undoing a write and not merely skipping one.
    if (n == 1) throw std::runtime_error("the first run fails after writing");
  });
  jobs.start();
  ASSERT_TRUE(wait_runs(runs, 3));
  jobs.stop();
  // The failed run is counted but leaves no ticket: 3 runs give 2.
  EXPECT_EQ(tickets(), runs - 1);
  std::lock_guard lock(mutex);
  for (const auto& title : published) EXPECT_NE(title, "run 1");
}

TEST_F(SchedulerTest, HeldRunsAreSkippedAndStopIsFinal) {
  std::atomic<bool> held{true};
  std::atomic<int> runs{0};
  Scheduler jobs(api.store());
  jobs.hold_while([&] { return held.load(); });
  jobs.every("test.held", 5ms, [&](JobContext&) { ++runs; });
  jobs.start();
  // Several 5 ms due times pass here, so a count of 0 shows that held runs are dropped, not just
  // late.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs, 0);
  held = false;
  ASSERT_TRUE(wait_runs(runs, 1));
  jobs.stop();
  int at_stop = runs;
  // Long enough for several more runs if the thread were still alive.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(runs, at_stop);
}

TEST_F(SchedulerTest, DailyJobCatchesUpAfterStart) {
  std::atomic<int> runs{0};
  // With no catch-up delay the first run is due at once. The scheduler is declared after `runs`,
  // so its destructor joins the thread before the counter goes away.
  Scheduler jobs(api.store(), Options{0ms});
  // The daily time lies about two hours off, far beyond the 5 s wait, so only the catch-up can
  // explain a run.
  auto soon = Clock::now() + 2h;
  std::time_t t = Clock::to_time_t(soon);
  std::tm at{};
  localtime_r(&t, &at);
  jobs.daily("test.nightly", at.tm_hour, at.tm_min, [&](JobContext&) { ++runs; });
  jobs.start();
  EXPECT_TRUE(wait_runs(runs, 1));
}

}  // namespace
}  // namespace qz::jobs
