#include "server/db/sign_in_cache.h"

#include <mutex>

namespace qz::db {

std::shared_ptr<const SignInCache::Entry> SignInCache::find(const std::string& token, long long now,
                                                            std::uint64_t generation) const {
  std::shared_lock lock(mutex_);
  auto it = entries_.find(token);
  if (it == entries_.end()) return nullptr;
  const auto& e = it->second;
  if (e->generation != generation || e->expires <= now) return nullptr;
  return e;
}

void SignInCache::put(const std::string& token, std::shared_ptr<const Entry> entry, long long now) {
  std::unique_lock lock(mutex_);
  if (entries_.size() >= capacity_ && !entries_.count(token)) {
    // Stale and expired entries go first; when all are current, everything goes (each is made
    // again on its next use).
    std::erase_if(entries_, [&](const auto& kv) {
      return kv.second->generation != entry->generation || kv.second->expires <= now;
    });
    if (entries_.size() >= capacity_) entries_.clear();
  }
  entries_[token] = std::move(entry);
}

}  // namespace qz::db
