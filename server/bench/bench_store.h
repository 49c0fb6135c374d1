// The store of a loopback benchmark and its sign-in, so that a benchmark's own code is only its
// data and what it measures.
#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/bench/bench_server.h"
#include "server/db/sqlite.h"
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

// A fixed pseudo-random sequence, so that every run seeds the same data.
struct Lcg {
  unsigned long long x = 42;
  unsigned next(unsigned n) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((x >> 33) % n);
  }
};

// An order's one to five lines of `products` products ("prod0", "Product 0", priced 2 to 21, at
// cost 1 to 7), as the till stores them, with their total and cost of goods.
struct OrderLines {
  nlohmann::json items = nlohmann::json::array();
  double total = 0, cogs = 0;
};
OrderLines order_lines(Lcg& rng, int products);

// A year of a busy restaurant's sales written in plain SQL: `orders` completed and paid orders
// spread over the 365 days before now, each of one to five lines and with its cash movement on one
// of three registers, so that a bench measures the server over the store it runs on after a year.
void fill_year_of_orders(db::WriteContext& ctx, int orders);

// For floors: the next POS order number of `stamp` in plain SQL (the largest in use read from the
// numbers' index, the settings' day counter read and moved past it), as the numbering does.
std::string next_pos_number_in_sqlite(db::Connection& conn, const std::string& stamp);

// For floors: a register moved by a movement in plain SQL (`cash` on its balance, `in` and `out`
// on its totals).
void move_register_in_sqlite(db::Connection& conn, const std::string& register_id, double cash,
                             double in, double out);

// For a write's floor: a copy of the run's store as it is now, beside it in the run's folder, for
// the floor's own connection to write. A floor committing on the run's own file would be, to the
// server, another process's write before every request: the server would drop its sign-ins and
// its writer's pages each time, which a till's write never meets in service.
std::filesystem::path floor_copy(db::Store& store, const std::string& name);

// A route's floor: `work`, the route's reads and writes restated in plain SQL, run in one
// transaction on `conn` (a connection of the floor's own on the run's file: no records layer,
// rules or hooks); answers the time from BEGIN to COMMIT in ms.
template <typename Work>
double plain_write_ms(db::Connection& conn, Work&& work) {
  auto t0 = std::chrono::steady_clock::now();
  db::Transaction tx(conn);
  work();
  tx.commit();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A read route's floor: `work` (plain SQL on a connection of its own) timed, in ms.
template <typename Work>
double plain_read_ms(Work&& work) {
  auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace qz::bench
