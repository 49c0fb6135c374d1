// Restore grants: a restore runs in the host, which the server never sees, so the host (as
// superuser) asks for a fresh grant before it restores. Grants come from a right PIN of a member
// who may restore, or from the start of a review; a page that skips those steps cannot restore.
// In memory: a restart of the server only ever withdraws grants.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qz::exercise {

class RestoreGrants {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes kLifetime{5};

  void grant(std::string member_id, Clock::time_point now = Clock::now());
  // The member of the newest grant younger than kLifetime; every grant is used up by it.
  std::optional<std::string> consume(Clock::time_point now = Clock::now());

 private:
  struct Grant {
    std::string member_id;
    Clock::time_point at;
  };
  std::mutex mutex_;
  std::vector<Grant> grants_;
};

RestoreGrants& restore_grants();

}  // namespace qz::exercise
