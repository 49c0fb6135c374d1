// Clearing the database over loopback HTTP, with the shipped schema and hooks, on a store holding
// 100,000 orders (2,000 of them held) and 150,000 payments:
//  (a) p50/p95 of POST /api/admin/clear-db/preview of every category, as the page asks on
//      opening, and of "orders" alone (goal < 200 ms),
//  (b) one POST /api/admin/clear-db/execute of "orders" without backup (goal < 5 s).
// Beside each, its floor in plain SQL on a connection of its own: the same tables counted,
// alternating with the requests; the same rows deleted, the references to them emptied and the
// audit row written, in one transaction on a twin store filled alike. Prints the figures, and a
// figure of each beside its floor (goal <= 2 x); never part of the test run.
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/clear_db/categories.h"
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
using qz::bench::plain_read_ms;
using qz::bench::plain_write_ms;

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

// The rows of a target with no kept rows that clearing its category takes ("" for all of them).
std::string cleared_rows(const qz::clear_db::Target& t) {
  return t.where.empty() ? "" : " WHERE " + t.where;
}

// The targets of the categories `keys`, those of collections the schema holds.
std::vector<qz::clear_db::Target> targets_of(qz::db::Store& store, const json& keys) {
  std::vector<qz::clear_db::Target> out;
  for (const auto& key : keys)
    for (const auto& t : qz::clear_db::registry().find(key.get<std::string>())->targets)
      if (store.schema()->find(t.collection)) out.push_back(t);
  return out;
}

// What previewing `keys` counts, in plain SQL: each target's rows counted.
double preview_in_sqlite(qz::db::Connection& conn,
                         const std::vector<qz::clear_db::Target>& targets) {
  return plain_read_ms([&] {
    for (const auto& t : targets) {
      std::string table = qz::db::quote_identifier(t.collection);
      // All but the kept: every row counted, less the kept ones where there are any rows.
      if (!t.kept.empty()) {
        auto all = conn.prepare("SELECT COUNT(*) FROM " + table);
        all.step();
        if (all.integer(0) > 0)
          conn.prepare("SELECT COUNT(*) FROM " + table + " WHERE " + t.kept).step();
      } else {
        conn.prepare("SELECT COUNT(*) FROM " + table + cleared_rows(t)).step();
      }
    }
  });
}

// p50/p95 of one preview body, checking the answer once, each request beside the same counts in
// SQLite; answers the p95s of both.
std::pair<double, double> time_preview(qz::bench::HttpConnection& client, qz::db::Store& store,
                                       qz::db::Connection& direct, const std::string& token,
                                       const json& body, const char* label) {
  std::vector<double> ms, direct_ms;
  json answer;
  auto targets = targets_of(store, body["categories"]);
  for (int i = 0; i < kPreviewRounds; ++i) {
    auto t0 = Clock::now();
    auto r = client.send(bhttp::verb::post, "/api/admin/clear-db/preview", body.dump(), token);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (r.result_int() != 200) throw std::runtime_error("preview failed: " + r.body());
    answer = json::parse(r.body());
    direct_ms.push_back(preview_in_sqlite(direct, targets));
  }
  std::printf("preview of %s, %d requests: p50 %.1f ms, p95 %.1f ms (goal < 200 ms); total %lld\n",
              label, kPreviewRounds, percentile(ms, 0.5), percentile(ms, 0.95),
              answer.value("total", 0LL));
  std::printf("  the same counts in SQLite: p50 %.1f ms, p95 %.1f ms\n", percentile(direct_ms, 0.5),
              percentile(direct_ms, 0.95));
  return {percentile(ms, 0.95), percentile(direct_ms, 0.95)};
}

// Clearing "orders" the plainest way: each target's rows deleted, every relation column that
// named a cleared collection emptied where its row is gone, the audit row written.
double clear_in_sqlite(qz::db::Store& store, qz::db::Connection& conn) {
  auto targets = targets_of(store, json::array({"orders"}));
  auto s = store.schema();
  return plain_write_ms(conn, [&] {
    std::set<std::string> cleared;
    for (const auto& t : targets) {
      std::string table = qz::db::quote_identifier(t.collection);
      if (t.kept.empty()) {
        conn.run("DELETE FROM " + table + cleared_rows(t));
      } else {
        // The kept rows set aside and put back: emptying a whole table drops its pages at once,
        // where deleting most of its rows one by one walks every index for each.
        conn.exec("CREATE TEMP TABLE kept AS SELECT * FROM " + table + " WHERE " + t.kept);
        conn.run("DELETE FROM " + table);
        conn.exec("INSERT INTO " + table + " SELECT * FROM temp.kept");
        conn.exec("DROP TABLE temp.kept");
      }
      cleared.insert(t.collection);
    }
    for (const auto& c : s->collections)
      for (const auto& f : c.fields) {
        const auto* target =
            f.type == "relation" ? s->find(f.option<std::string>("collectionId", "")) : nullptr;
        if (!target || !cleared.count(target->name)) continue;
        std::string table = qz::db::quote_identifier(c.name);
        std::string col = qz::db::quote_identifier(f.name);
        std::string ids = "SELECT id FROM " + qz::db::quote_identifier(target->name);
        if (f.multiple())
          conn.run("UPDATE " + table + " SET " + col +
                   " = (SELECT json_group_array(value) FROM json_each(" + col +
                   ") WHERE value IN (" + ids + ")) WHERE json_valid(" + col +
                   ") AND EXISTS (SELECT 1 FROM json_each(" + col + ") WHERE value NOT IN (" + ids +
                   "))");
        else
          conn.run("UPDATE " + table + " SET " + col + " = '' WHERE " + col + " != '' AND " + col +
                   " NOT IN (" + ids + ")");
      }
    std::string now = qz::now_datetime();
    conn.prepare(
            "INSERT INTO admin_audit_logs (id, action, categories, counts, created, updated) "
            "VALUES (?, 'clear_db', '[\"orders\"]', '{}', ?, ?)")
        .bind_all({qz::random_id(), now, now})
        .step();
  });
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

    qz::db::Connection direct(store.database_file());
    json every = json::array();
    for (const auto& c : qz::clear_db::registry().categories()) every.push_back(c.key);
    auto [every_ms, every_floor] =
        time_preview(client, store, direct, token, {{"categories", every}}, "every category");
    auto [orders_ms, orders_floor] =
        time_preview(client, store, direct, token, {{"categories", {"orders"}}}, "\"orders\"");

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

    // The floor of the execute on a twin store: the same rows, so the same deletes.
    qz::bench::BenchStore twin("clear-db-floor", QZ_MIGRATIONS_DIR);
    fill(twin.store());
    double floor_ms = 0;
    {
      qz::db::Connection plain(twin.store().database_file());
      floor_ms = clear_in_sqlite(twin.store(), plain);
    }
    std::printf("the same clearing in SQLite: %.0f ms; left %lld orders and %lld payments\n",
                floor_ms, count(twin.store(), "SELECT COUNT(*) FROM orders"),
                count(twin.store(), "SELECT COUNT(*) FROM payments"));
    qz::bench::figure("clear-db preview of every category, p95", every_ms, every_floor, "ms",
                      "<=", 2);
    qz::bench::figure("clear-db preview of the orders, p95", orders_ms, orders_floor, "ms",
                      "<=", 2);
    qz::bench::figure("clear-db of the orders, 100,000 of them, 2,000 held kept", ms, floor_ms,
                      "ms", "<=", 2);
  }
  return 0;
}
