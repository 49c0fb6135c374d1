/*
 * Keeps one entry per key in a map guarded by a mutex. A failure raises the count and may set the
 * end of a lock-out, which locked_for reads back; a success erases the entry and so the whole
 * history. Callers may pass the time in.
 */
#include "server/auth/attempt_limiter.h"

namespace qz::auth {

namespace {
constexpr std::size_t kMaxKeys = 10000;
long long seconds_until(AttemptLimiter::Clock::time_point until,
                        AttemptLimiter::Clock::time_point now) {
  if (until <= now) return 0;
  auto left = std::chrono::duration_cast<std::chrono::seconds>(until - now).count();
  // A remainder under one second reports 1, since 0 would read as unlocked.
  return left > 0 ? left : 1;
}
}  // namespace

long long AttemptLimiter::locked_for(const std::string& key, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : seconds_until(it->second.until, now);
}

long long AttemptLimiter::failed(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxKeys) prune(now);
  Entry& e = entries_[key];
  e.failures++;
  e.last = now;
  if (e.failures < free_) return 0;
  auto lock_time = first_;
  // Stops doubling once the cap is reached, so a huge failure count cannot overflow the duration.
  for (int i = free_; i < e.failures && lock_time < max_; ++i) lock_time *= 2;
  if (lock_time > max_) lock_time = max_;
  e.until = now + lock_time;
  return seconds_until(e.until, now);
}

void AttemptLimiter::succeeded(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

// Runs with mutex_ already held by failed().
void AttemptLimiter::prune(Clock::time_point now) {
  // Keys idle for a day, and never locked now, are forgotten first.
  std::erase_if(entries_, [&](const auto& item) {
    return item.second.until <= now && now - item.second.last > std::chrono::hours(24);
  });
  if (entries_.size() >= kMaxKeys)
    std::erase_if(entries_, [&](const auto& item) { return item.second.until <= now; });
}

}  // namespace qz::auth
