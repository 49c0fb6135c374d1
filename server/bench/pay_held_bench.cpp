// Paying held orders over loopback HTTP, with the shipped schema and hooks, on a store holding
// 100,000 orders of which 2,000 are open (every tenth on a table): POST /api/orders/pay-held of
// each open order once, one request at a time, into one register. Prints p50/p95/p99 (goal p95
// < 10 ms); never part of the test run.
#include <chrono>
#include <cstdio>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_server.h"
#include "server/bench/bench_support.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/ext/extensions.h"
#include "server/http/server.h"
#include "server/orders/numbers.h"
#include "server/records/records.h"
#include "server/schema/migrations.h"

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;

namespace {

constexpr int kOrders = 100000;
constexpr int kOpen = 2000;
constexpr int kTables = 40;

struct Fixture {
  std::string register_id, token;
  std::vector<std::string> open;
};

Fixture fill(qz::db::Store& store) {
  Fixture f;
  json superuser;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto s = store.schema();
    auto root = qz::records::server_requester();
    superuser = qz::records::create_record(
                    ctx, store, *s, *s->find(qz::schema::kSuperusers),
                    {{"email", "bench@quenzo.test"}, {"password", "bench-pass-1"}}, root)
                    .record;
    f.register_id = qz::records::create_record(ctx, store, *s, *s->find("cash_registers"),
                                               {{"name", "Front"}, {"initial_balance", 500}}, root)
                        .record["id"];
    std::vector<std::string> tables;
    for (int t = 0; t < kTables; ++t)
      tables.push_back(
          qz::records::create_record(
              ctx, store, *s, *s->find("tables"),
              {{"name", "T" + std::to_string(t)}, {"capacity", 4}, {"status", "occupied"}}, root)
              .record["id"]);

    auto order = ctx.conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "total, items, table_id, timestamp, created, updated) VALUES (?, ?, ?, ?, 'cash', 'POS', "
        "?, ?, ?, ?, ?, ?)");
    const std::string line =
        R"([{"id":"p1","name":"Tagine","quantity":1,"basePrice":12.5,"totalPrice":12.5}])";
    for (int i = 0; i < kOrders; ++i) {
      auto when = std::chrono::system_clock::now() - std::chrono::seconds(kOrders - i);
      std::string at = qz::format_datetime(when);
      std::string id = qz::random_id();
      bool open = i % (kOrders / kOpen) == 0;
      order.bind(1, id)
          .bind(2, qz::orders::format_number("250101", qz::orders::Source::Pos, i + 1))
          .bind(3, std::string(open ? "pending" : "completed"))
          .bind(4, std::string(open ? "unpaid" : "paid"))
          .bind(5, 12.5)
          .bind(6, line)
          .bind(7, open && f.open.size() % 10 == 0 ? tables[f.open.size() / 10 % kTables]
                                                   : std::string());
      order.bind(8, at).bind(9, at).bind(10, at);
      order.step();
      order.reset();
      if (open) f.open.push_back(id);
    }
  });
  f.token = qz::api::issue_token(store, *store.schema()->find(qz::schema::kSuperusers), superuser);
  return f;
}

}  // namespace

int main() {
  qz::bench::BenchFolder folder("pay-held");
  {
    qz::db::Store store(folder.dir() / "pb");
    qz::bench::migrate(store, QZ_MIGRATIONS_DIR);
    Fixture f = fill(store);
    qz::bench::LoopbackServer server(store);
    unsigned short port = server.port();

    qz::bench::HttpConnection client;
    client.sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    std::vector<double> ms;
    for (const auto& id : f.open) {
      json body = {{"orderId", id},
                   {"method", "cash"},
                   {"registerId", f.register_id},
                   {"note", "Pay All Now"}};
      auto t0 = Clock::now();
      auto answer = client.send(bhttp::verb::post, "/api/orders/pay-held", body.dump(), f.token);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (answer.result_int() != 200) throw std::runtime_error("pay-held failed: " + answer.body());
    }
    server.stop();

    std::printf("%d orders, %zu open (every tenth on a table), journal WAL, synchronous FULL\n",
                kOrders, f.open.size());
    std::printf(
        "pay-held, %zu requests: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms (goal p95 < 10 ms)\n",
        ms.size(), percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 0.99));
  }
  return 0;
}
