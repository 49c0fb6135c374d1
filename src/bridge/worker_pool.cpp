/*
 * Threads take jobs in posting order from the queue in Shared, guarded by its mutex. Each thread
 * holds its own shared_ptr to Shared and does not touch the pool object, which is why stop_within
 * can detach a busy thread and the pool can still be destroyed. Once stopping is set it stays set,
 * and post then does nothing.
 */
#include "src/bridge/worker_pool.h"

namespace quenzo::bridge {

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([shared = shared_] { work(shared); });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->jobs.clear();
  }
  shared_->wake.notify_all();
  for (auto& thread : threads_) {
    // Not joinable after stop_within, which has already joined or detached the threads.
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

bool WorkerPool::stop_within(std::chrono::milliseconds limit) {
  bool finished = false;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->jobs.clear();
    shared_->wake.notify_all();
    finished = shared_->idle.wait_for(lock, limit, [this] { return shared_->running == 0; });
  }
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    // With no job left running every thread is on its way out; otherwise none is waited for.
    if (finished) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  return finished;
}

void WorkerPool::work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->stopping) return;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      ++shared->running;
    }
    try {
      job();
    } catch (...) {
      // A job owns its own failure reporting; a stray exception must not end the thread.
    }
    // Destroys the job's captures before running goes down, so stop_within cannot report an end
    // while they are still being released.
    job = nullptr;
    {
      std::lock_guard lock(shared->mutex);
      --shared->running;
    }
    shared->idle.notify_all();
  }
}

}  // namespace quenzo::bridge
