// Clearing the database over loopback HTTP, with the shipped schema and hooks, on a store holding
// 100,000 orders (2,000 of them held) and 150,000 payments:
//  (a) p50/p95 of POST /api/admin/clear-db/preview of every category, as the page asks on
//      opening, and of "orders" alone (goal < 200 ms),
//  (b) one POST /api/admin/clear-db/execute of "orders" without backup (goal < 5 s).
// Prints the figures; never part of the test run.
#include <chrono>
#include <cstdio>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/clear_db/categories.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/orders/numbers.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;

namespace {

constexpr int kOrders = 100000;
constexpr int kHeld = 2000;
constexpr int kPayments = 150000;
constexpr int kPreviewRounds = 30;

// Every held order is unpaid; the payments spread over the finished ones, some paid twice.
void fill(qz::db::Store& store) {
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto order = ctx.conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "total, items, timestamp, created, updated) VALUES (?, ?, ?, ?, 'cash', 'POS', ?, ?, ?, ?, "
        "?)");
    const std::string line =
        R"([{"id":"p1","name":"Tagine","quantity":1,"basePrice":12.5,"totalPrice":12.5}])";
    std::vector<std::string> finished;
    for (int i = 0; i < kOrders; ++i) {
      auto when = std::chrono::system_clock::now() - std::chrono::seconds(kOrders - i);
      std::string at = qz::format_datetime(when);
      std::string id = qz::random_id();
      bool held = i % (kOrders / kHeld) == 0;
      order.bind(1, id)
          .bind(2, qz::orders::format_number("250101", qz::orders::Source::Pos, i + 1))
          .bind(3, std::string(held ? "pending" : "completed"))
          .bind(4, std::string(held ? "unpaid" : "paid"))
          .bind(5, 12.5)
          .bind(6, line);
      order.bind(7, at).bind(8, at).bind(9, at);
      order.step();
      order.reset();
      if (!held) finished.push_back(id);
    }

    auto payment = ctx.conn.prepare(
        "INSERT INTO payments (id, order_id, amount, method, status, created, updated) VALUES (?, "
        "?, ?, 'cash', 'completed', ?, ?)");
    std::string at = qz::format_datetime(std::chrono::system_clock::now());
    for (int i = 0; i < kPayments; ++i) {
      payment.bind(1, qz::random_id())
          .bind(2, finished[static_cast<std::size_t>(i) % finished.size()])
          .bind(3, 12.5);
      payment.bind(4, at).bind(5, at);
      payment.step();
      payment.reset();
    }
  });
}

long long count(qz::db::Store& store, const std::string& sql) {
  auto st = store.reader().prepare(sql);
  st.step();
  return st.integer(0);
}

// p50/p95 of one preview body, checking the answer once.
void time_preview(qz::bench::HttpConnection& client, const std::string& token, const json& body,
                  const char* label) {
  std::vector<double> ms;
  json answer;
  for (int i = 0; i < kPreviewRounds; ++i) {
    auto t0 = Clock::now();
    auto r = client.send(bhttp::verb::post, "/api/admin/clear-db/preview", body.dump(), token);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (r.result_int() != 200) throw std::runtime_error("preview failed: " + r.body());
    answer = json::parse(r.body());
  }
  std::printf("preview of %s, %d requests: p50 %.1f ms, p95 %.1f ms (goal < 200 ms); total %lld\n",
              label, kPreviewRounds, percentile(ms, 0.5), percentile(ms, 0.95),
              answer.value("total", 0LL));
}

}  // namespace

int main() {
  qz::bench::BenchStore bench("clear-db", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    fill(store);
    std::string token = qz::bench::superuser_token(store);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection client;
    client.connect(server.port());
    std::printf("%d orders (%d held), %d payments, journal WAL, synchronous FULL\n", kOrders, kHeld,
                kPayments);

    json every = json::array();
    for (const auto& c : qz::clear_db::registry().categories()) every.push_back(c.key);
    time_preview(client, token, {{"categories", every}}, "every category");
    time_preview(client, token, {{"categories", {"orders"}}}, "\"orders\"");

    json body = {{"categories", {"orders"}}, {"backup", false}, {"confirm", "CLEAR"}};
    auto t0 = Clock::now();
    auto r = client.send(bhttp::verb::post, "/api/admin/clear-db/execute", body.dump(), token);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (r.result_int() != 200) throw std::runtime_error("execute failed: " + r.body());
    server.stop();

    std::printf(
        "execute of \"orders\": %.0f ms (goal < 5 s); total %lld, left %lld orders (held) "
        "and %lld payments\n",
        ms, json::parse(r.body()).value("total", 0LL), count(store, "SELECT COUNT(*) FROM orders"),
        count(store, "SELECT COUNT(*) FROM payments"));
  }
  return 0;
}
