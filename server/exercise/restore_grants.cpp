/*
 * Keeps grants in arrival order under one mutex, so two requests at the same time cannot consume
 * the same grant.
 */
#include "server/exercise/restore_grants.h"

namespace qz::exercise {

void RestoreGrants::grant(std::string member_id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Grants that nobody consumes would otherwise pile up; one aged exactly five minutes already
  // counts as expired.
  std::erase_if(grants_, [&](const Grant& g) { return now - g.at >= kLifetime; });
  grants_.push_back({std::move(member_id), now});
}

std::optional<std::string> RestoreGrants::consume(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> out;
  for (const auto& g : grants_)
    if (now - g.at < kLifetime && now >= g.at) out = g.member_id;  // newest last
  grants_.clear();
  return out;
}

RestoreGrants& restore_grants() {
  static RestoreGrants grants;
  return grants;
}

}  // namespace qz::exercise
