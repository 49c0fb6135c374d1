#pragma once
// A fixed pool of threads for command tasks, whose bodies may block (network, printers, serial
// ports, child processes, dialogs).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenzo::bridge {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Drops work not yet started and joins the threads once their current job ends.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

  // Drops work not yet started and waits at most `limit` for the jobs in progress. true: every
  // thread has ended. false: a job still runs; its thread is let go, safe to outlive the pool,
  // and the caller ends the process without waiting for it.
  bool stop_within(std::chrono::milliseconds limit);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    unsigned running = 0;
  };
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<std::thread> threads_;
};

}  // namespace quenzo::bridge
