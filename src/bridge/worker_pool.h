#pragma once
// A fixed pool of threads for command tasks, whose bodies may block (network, printers, serial
// ports, child processes, dialogs).

#include <condition_variable>
#include <deque>
#include <functional>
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

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quenzo::bridge
