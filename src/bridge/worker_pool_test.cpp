#include "src/bridge/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace quenzo::bridge {
namespace {

TEST(WorkerPool, StopWaitsForAShortJobAndDropsTheQueue) {
  WorkerPool pool(1);
  std::promise<void> started;
  std::atomic<bool> finished{false};
  std::atomic<int> later{0};
  pool.post([&] {
    started.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
  });
  pool.post([&] { ++later; });
  started.get_future().wait();
  EXPECT_TRUE(pool.stop_within(std::chrono::seconds(30)));
  EXPECT_TRUE(finished);
  EXPECT_EQ(later, 0);
  pool.post([&] { ++later; });  // refused once stopping
  EXPECT_EQ(later, 0);
}

TEST(WorkerPool, AJobThatNeverEndsDoesNotHoldTheStop) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> job_ended = ended->get_future();
  {
    WorkerPool pool(2);
    std::promise<void> started;
    pool.post([&started, released, ended] {
      started.set_value();
      released.wait();
      ended->set_value();
    });
    started.get_future().wait();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(pool.stop_within(std::chrono::milliseconds(200)));
    // Only a hang is caught: the job above would hold a join for ever.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  }
  // The pool is gone; the let-go thread still finishes its job and ends cleanly.
  release->set_value();
  EXPECT_EQ(job_ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

}  // namespace
}  // namespace quenzo::bridge
