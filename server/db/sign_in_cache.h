// Verified sign-ins by token: the auth record and rights a token stood for, kept until the
// token expires or the store's watched tables change (see Store::watched_generation), so that
// a token is parsed and checked once, not on every request. Bounded in size; only tokens whose
// signature was checked are ever kept.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace qz::db {

class SignInCache {
 public:
  struct Entry {
    nlohmann::json auth;           // the auth record, as authenticate() answers it
    nlohmann::json rights;         // as records::resolve_rights() answers it
    long long expires = 0;         // the token's `exp`, in Unix seconds
    std::uint64_t generation = 0;  // Store::watched_generation() read before the reads
  };
  explicit SignInCache(std::size_t capacity = 4096) : capacity_(capacity) {}

  // The entry of `token`, or null when unknown, expired (`now`) or older than `generation`.
  std::shared_ptr<const Entry> find(const std::string& token, long long now,
                                    std::uint64_t generation) const;
  void put(const std::string& token, std::shared_ptr<const Entry> entry, long long now);

 private:
  std::size_t capacity_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Entry>> entries_;
};

}  // namespace qz::db
