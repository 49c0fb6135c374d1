// Scheduled jobs (nightly loyalty expiry, expiring point holds): each run is one job on the
// single writer, so its changes commit all together or not at all and its realtime events go
// out after the commit, like any request's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::jobs {

using Clock = std::chrono::system_clock;

struct JobContext {
  db::WriteContext& write;
  const db::Store& store;
  schema::SchemaPtr schema;
  // Jobs write as the server itself, past every collection rule.
  records::Requester system() const;
};

// Throwing rolls the run's changes back; the next run comes at its usual time.
using JobFn = std::function<void(JobContext&)>;

class Schedule {
 public:
  static Schedule every(std::chrono::milliseconds interval);
  // Local time of day.
  static Schedule daily(int hour, int minute);
  // The first run strictly after `t`.
  Clock::time_point next_after(Clock::time_point t) const;
  bool is_daily() const { return interval_.count() == 0; }

 private:
  std::chrono::milliseconds interval_{0};
  int hour_ = 0, minute_ = 0;
};

struct Options {
  // Daily jobs also run this long after start: a terminal switched off at night would otherwise
  // never reach the hour. Daily jobs must therefore be safe to run twice in a day.
  std::chrono::milliseconds catch_up{std::chrono::seconds(30)};
};

class Scheduler {
 public:
  explicit Scheduler(db::Store& store, Options options = {});
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Registered before start().
  void every(std::string name, std::chrono::milliseconds interval, JobFn fn);
  void daily(std::string name, int hour, int minute, JobFn fn);
  // While `held` answers true, due runs are skipped (the data is read-only during a review).
  void hold_while(std::function<bool()> held);

  void start();
  // Waits for a run under way; nothing starts afterwards. Call before the writer stops.
  void stop();

 private:
  struct Job {
    std::string name;
    Schedule schedule;
    JobFn fn;
    Clock::time_point next;
  };
  void loop();
  void run(Job& job);

  db::Store& store_;
  Options options_;
  std::vector<Job> jobs_;
  std::function<bool()> held_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qz::jobs
