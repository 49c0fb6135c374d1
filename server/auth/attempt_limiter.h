// Failed-attempt counting per key (an identity, a member): after a number of free failures every
// further one locks the key out, for a time that doubles up to a cap. In memory: a restart forgets,
// which only ever shortens a lock-out.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace qz::auth {

class AttemptLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  AttemptLimiter(int free_failures, std::chrono::seconds first_lock, std::chrono::seconds max_lock)
      : free_(free_failures), first_(first_lock), max_(max_lock) {}

  // Seconds left of the key's lock-out; 0 when it may try.
  long long locked_for(const std::string& key, Clock::time_point now = Clock::now()) const;
  // Counts a failure; answers the lock-out it starts in seconds (0 when none yet).
  long long failed(const std::string& key, Clock::time_point now = Clock::now());
  void succeeded(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point until{};
    Clock::time_point last{};
  };
  void prune(Clock::time_point now);

  int free_;
  std::chrono::seconds first_, max_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace qz::auth
