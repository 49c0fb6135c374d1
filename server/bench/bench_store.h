// The store of a loopback benchmark and its sign-in, so that a benchmark's own code is only its
// data and what it measures.
#pragma once

#include <filesystem>
#include <string>

#include "server/bench/bench_server.h"
#include "server/db/store.h"

namespace qz::bench {

// A run's store: a temporary folder named for the benchmark, the store in it with every schema
// file of `migrations` applied as the server applies them at start. The store is closed before
// the folder is removed.
class BenchStore {
 public:
  BenchStore(const std::string& name, const std::filesystem::path& migrations);
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  db::Store& store() { return store_; }

 private:
  BenchFolder folder_;
  db::Store store_;
};

// A new superuser's token, as a sign-in would answer it: the benches call the routes with every
// right, so that what they time is the work, not a refusal.
std::string superuser_token(db::Store& store);

}  // namespace qz::bench
