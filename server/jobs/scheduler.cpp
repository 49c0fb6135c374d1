/*
 * Runs registered jobs one at a time on a background thread, picking the job with the earliest due
 * time and sleeping until then. A due run is handed to the store's writer and waited for, after
 * which its next time is computed. Jobs and the hold check are set before start(), because the
 * loop reads them without taking the mutex, which guards only the stop flag.
 */
#include "server/jobs/scheduler.h"

#include <ctime>
#include <future>

#include "server/core/log.h"

namespace qz::jobs {

records::Requester JobContext::system() const {
  records::Requester root;
  root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  return root;
}

Schedule Schedule::every(std::chrono::milliseconds interval) {
  Schedule s;
  // A zero interval marks a daily schedule, so every(0ms) becomes 1 ms rather than a job at
  // midnight.
  s.interval_ = std::max(interval, std::chrono::milliseconds(1));
  return s;
}

Schedule Schedule::daily(int hour, int minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
    throw std::invalid_argument("daily job time out of range");
  Schedule s;
  s.hour_ = hour;
  s.minute_ = minute;
  return s;
}

Clock::time_point Schedule::next_after(Clock::time_point t) const {
  if (!is_daily()) return t + interval_;
  std::time_t now = Clock::to_time_t(t);
  std::tm day{};
  localtime_r(&now, &day);
  for (int ahead = 0; ahead < 3; ++ahead) {
    std::tm at = day;
    // mktime normalises overflow: 31 March plus one day is 32 March, which becomes 1 April.
    at.tm_mday += ahead;
    at.tm_hour = hour_;
    at.tm_min = minute_;
    at.tm_sec = 0;
    at.tm_isdst = -1;  // let mktime settle summer time for that day
    auto candidate = Clock::from_time_t(std::mktime(&at));
    if (candidate > t) return candidate;
  }
  return t + std::chrono::hours(24);
}

Scheduler::Scheduler(db::Store& store, Options options) : store_(store), options_(options) {}

Scheduler::~Scheduler() { stop(); }

void Scheduler::every(std::string name, std::chrono::milliseconds interval, JobFn fn) {
  jobs_.push_back({std::move(name), Schedule::every(interval), std::move(fn), {}});
}

void Scheduler::daily(std::string name, int hour, int minute, JobFn fn) {
  jobs_.push_back({std::move(name), Schedule::daily(hour, minute), std::move(fn), {}});
}

void Scheduler::hold_while(std::function<bool()> held) { held_ = std::move(held); }

void Scheduler::start() {
  if (jobs_.empty() || thread_.joinable()) return;
  auto now = Clock::now();
  // A daily job at 02:30 started at 01:00 with a 30 s catch-up first runs at 01:00:30, then at
  // 02:30.
  for (auto& job : jobs_)
    job.next = job.schedule.is_daily()
                   ? std::min(job.schedule.next_after(now), now + options_.catch_up)
                   : job.schedule.next_after(now);
  thread_ = std::thread([this] { loop(); });
}

void Scheduler::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Scheduler::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Job* due = &jobs_.front();
    for (auto& job : jobs_)
      if (job.next < due->next) due = &job;
    // True only when stopping; a timeout returns false, and the clock is read again since wall
    // time can be set back meanwhile.
    if (wake_.wait_until(lock, due->next, [this] { return stopping_; })) return;
    if (Clock::now() < due->next) continue;
    // Released during the run so stop() can set its flag at once and then wait in join().
    lock.unlock();
    if (held_ && held_())
      log::debug("job " + due->name + " skipped: writes are held");
    else
      run(*due);
    // From the end of the run, so a run longer than its interval never piles up.
    due->next = due->schedule.next_after(Clock::now());
    lock.lock();
  }
}

void Scheduler::run(Job& job) {
  std::promise<void> finished;
  // An exception becomes false here, so it never escapes into the writer.
  store_.writer().submit(db::WriteJob{[this, &job](db::WriteContext& ctx) -> bool {
                                        try {
                                          JobContext jc{ctx, store_, store_.schema()};
                                          job.fn(jc);
                                          return true;
                                        } catch (const std::exception& e) {
                                          log::error("job " + job.name + " failed: " + e.what());
                                        }
                                        return false;
                                      },
                                      [&finished](bool) { finished.set_value(); }});
  // The callbacks hold references to `finished` and `job`, so this frame must outlive them.
  finished.get_future().wait();
}

}  // namespace qz::jobs
