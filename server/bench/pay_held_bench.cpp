// Paying held orders over loopback HTTP, with the shipped schema and hooks, on a store holding
// 100,000 orders of which 2,000 are open (every tenth on a table): POST /api/orders/pay-held of
// each open order once, one request at a time, into one register. Beside it, its floor: every
// other open order paid straight in SQLite on a connection of its own, the same rows read and
// written in one transaction (the order read, its payment and cash movement written, the register
// moved, the order closed and its table freed), alternating with the requests on the same file.
// Prints p50/p95/p99 and a figure of the p95 beside its floor (goal <= 3 x, besides the p95's own <
// 10 ms); never part of the test run.
#include <chrono>
#include <cstdio>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/sqlite.h"
#include "server/db/store.h"
#include "server/orders/numbers.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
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
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    f.register_id = qz::bench::create_as_server(
        ctx, store, "cash_registers", {{"name", "Front"}, {"initial_balance", 500}})["id"];
    std::vector<std::string> tables;
    for (int t = 0; t < kTables; ++t)
      tables.push_back(qz::bench::create_as_server(
          ctx, store, "tables",
          {{"name", "T" + std::to_string(t)}, {"capacity", 4}, {"status", "occupied"}})["id"]);

    auto order = ctx.conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "subtotal, total, items, table_id, timestamp, created, updated) VALUES (?, ?, ?, ?, "
        "'cash', "
        "'POS', ?, ?, ?, ?, ?, ?, ?)");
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
          .bind(6, 12.5)
          .bind(7, line)
          .bind(8, open && f.open.size() % 10 == 0 ? tables[f.open.size() / 10 % kTables]
                                                   : std::string());
      order.bind(9, at).bind(10, at).bind(11, at);
      order.step();
      order.reset();
      if (open) f.open.push_back(id);
    }
  });
  f.token = qz::bench::superuser_token(store);
  return f;
}

// Pays `order_id` the plainest way: what the route reads and writes, as prepared SQL in one
// transaction, without the records layer, its rules or hooks. Answers the time in ms.
double pay_in_sqlite(qz::db::Connection& conn, const std::string& order_id,
                     const std::string& register_id) {
  const std::string note = "Pay All Now";
  auto t0 = Clock::now();
  conn.exec("BEGIN IMMEDIATE");
  auto order = conn.prepare(
      "SELECT total + COALESCE(tip, 0) - COALESCE(amount_paid, 0), order_number, customer_id, "
      "table_id FROM orders WHERE id = ?");
  order.bind(1, order_id);
  if (!order.step()) throw std::runtime_error("no order " + order_id);
  double rest = order.real(0);
  std::string number = order.text(1), customer = order.text(2), table = order.text(3);
  order.reset();
  std::string now = qz::format_datetime(std::chrono::system_clock::now());
  std::string payment_id = qz::random_id();
  auto payment = conn.prepare(
      "INSERT INTO payments (id, customer_id, order_id, amount, method, status, notes, "
      "reference, created, updated) VALUES (?, ?, ?, ?, 'cash', 'completed', ?, ?, ?, ?)");
  payment.bind_all({payment_id, customer, order_id, rest, note, register_id, now, now}).step();
  auto movement = conn.prepare(
      "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
      "description, created_by, notes, related_order_id, related_payment_id, "
      "related_invoice_ref, payment_method, is_system_generated, created, updated) VALUES (?, ?, "
      "'encaissement', 'payment', ?, ?, 'system', ?, ?, ?, ?, 'cash', 1, ?, ?)");
  movement
      .bind_all({qz::random_id(), register_id, rest, note + " – Order " + number, order_id,
                 order_id, payment_id, "ORD-" + number, now, now})
      .step();
  qz::bench::move_register_in_sqlite(conn, register_id, rest, rest, 0);
  auto close = conn.prepare(
      "UPDATE orders SET status = 'completed', payment_status = 'paid', payment_method = 'cash', "
      "amount_paid = total + COALESCE(tip, 0), balance = 0, completed_at = ?, updated = ? WHERE "
      "id = ?");
  close.bind_all({now, now, order_id}).step();
  if (!table.empty()) {
    auto other = conn.prepare(
        "SELECT id FROM orders WHERE table_id = ? AND id != ? AND payment_status NOT IN ('paid', "
        "'refunded') AND status NOT IN ('cancelled', 'refunded', 'completed') ORDER BY "
        "timestamp DESC LIMIT 1");
    other.bind_all({table, order_id});
    std::string next = other.step() ? other.text(0) : "";
    other.reset();
    auto free =
        conn.prepare("UPDATE tables SET status = ?, order_id = ?, updated = ? WHERE id = ?");
    free.bind_all({std::string(next.empty() ? "available" : "occupied"), next, now, table}).step();
  }
  conn.exec("COMMIT");
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main() {
  qz::bench::BenchStore bench("pay-held", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    Fixture f = fill(store);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection client;
    client.connect(server.port());
    qz::db::Connection direct(store.database_file());
    std::vector<double> ms, direct_ms;
    for (std::size_t n = 0; n < f.open.size(); ++n) {
      const std::string& id = f.open[n];
      if (n % 2 == 1) {
        direct_ms.push_back(pay_in_sqlite(direct, id, f.register_id));
        continue;
      }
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
    std::printf("the same in SQLite, %zu orders: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms\n",
                direct_ms.size(), percentile(direct_ms, 0.5), percentile(direct_ms, 0.95),
                percentile(direct_ms, 0.99));
    qz::bench::figure("pay a held order over HTTP, p95", percentile(ms, 0.95),
                      percentile(direct_ms, 0.95), "ms", "<=", 3);
  }
  return 0;
}
