// The store of a loopback benchmark and its sign-in, so that a benchmark's own code is only its
// data and what it measures.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// A record written through the records layer (its hooks run) as the server writes its own, inside
// a fill's transaction; answers the stored record.
nlohmann::json create_as_server(db::WriteContext& ctx, db::Store& store, const char* collection,
                                const nlohmann::json& fields);

// `count` active registers "Till 0", "Till 1", … opened with 500 and taking cash and card, as a
// busy restaurant's tills; answers their ids.
std::vector<std::string> open_registers(db::WriteContext& ctx, db::Store& store, int count);

}  // namespace qz::bench
