// The report routes over 100,000 orders of 100 days (1-5 items each, one or two payments with
// their cash movement, daily expenses and waste), over loopback HTTP, p50 and p95 of 20 warm
// runs of:
//  (a) the same reads in plain SQL on a connection of its own (a day and a 28-day month): the
//      sums, and what the day's figures read beside them (the opening cash's walk back),
//  (b) POST /api/reports/sales for one day, (c) POST /api/analytics/owner for the month,
//  (d) for the record, the month's raw rows loaded page by page as the pages once did.
// Goals: (b) <= 2 x (a) of the day, (c) <= 2 x (a) of the month. Release builds only; never part
// of the test run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/http/server.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using SysClock = std::chrono::system_clock;
using nlohmann::json;

namespace {

constexpr int kOrders = 100000;
constexpr int kDays = 100;
constexpr int kPerDay = kOrders / kDays;
constexpr int kProducts = 60;
constexpr int kRegisters = 3;
constexpr int kWastePerDay = 4;
constexpr int kRuns = 20;
// One client at a time: a small pool of workers, each warmed (its own SQLite connection and
// statement cache) before the timed runs, so that the figures are the steady state's.
constexpr unsigned kWorkers = 4;
constexpr int kWarmRuns = 3 * kWorkers;

std::string at(SysClock::time_point t) { return qz::format_datetime(t); }

void seed(qz::db::Store& store, SysClock::time_point first_day) {
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto& conn = ctx.conn;
    std::string now = qz::now_datetime();
    for (int c = 0; c < 8; ++c)
      conn.run("INSERT INTO categories (id, name, created, updated) VALUES (?, ?, ?, ?)",
               {"cat" + std::to_string(c), "Category " + std::to_string(c), now, now});
    for (int p = 0; p < kProducts; ++p)
      conn.run(
          "INSERT INTO products (id, name, price, cost_price, category, created, updated) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {"prod" + std::to_string(p), "Product " + std::to_string(p), double(2 + p % 20),
           double(1 + p % 7), "cat" + std::to_string(p % 8), now, now});
    for (int r = 0; r < kRegisters; ++r)
      conn.run(
          "INSERT INTO cash_registers (id, name, initial_balance, is_active, created, updated) "
          "VALUES (?, ?, 100, 1, ?, ?)",
          {"reg" + std::to_string(r), "Register " + std::to_string(r), now, now});
    conn.run(
        "INSERT INTO expense_categories (id, name, created, updated) VALUES ('exp', 'Supplies', "
        "?, ?)",
        {now, now});

    auto order = conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "total, amount_paid, total_cogs, waiter_name, updatedBy, items, timestamp, created, "
        "updated) VALUES (?, ?, ?, 'paid', ?, 'POS', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto movement = conn.prepare(
        "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
        "payment_method, related_order_id, created, updated) VALUES (?, ?, 'encaissement', "
        "'sale', ?, ?, ?, ?, ?)");
    auto expense = conn.prepare(
        "INSERT INTO expenses (id, category, amount, description, date, payment_method, "
        "source_id, created, updated) VALUES (?, 'exp', ?, 'Daily', ?, 'cash', ?, ?, ?)");
    auto waste = conn.prepare(
        "INSERT INTO stock_movements (id, ingredient_id, type, qty, direction, unit, unit_cost, "
        "value, reason, created, updated) VALUES (?, ?, 'waste', ?, 'out', 'kg', 3, ?, 'spoiled', "
        "?, ?)");
    static const char* kMethods[] = {"cash", "card", "ewallet"};
    qz::bench::Lcg rng;
    for (int i = 0; i < kOrders; ++i) {
      auto when = first_day + std::chrono::hours(24 * (i / kPerDay)) +
                  std::chrono::seconds(i % kPerDay * 80);
      std::string stamp = at(when), id = qz::random_id();
      auto [items, total, cogs] = qz::bench::order_lines(rng, kProducts);
      bool split = rng.next(4) == 0;
      std::string method = split ? "Split" : kMethods[rng.next(3)];
      order.bind(1, id).bind(2, "B" + std::to_string(i)).bind(3, std::string("completed"));
      order.bind(4, method).bind(5, total).bind(6, total).bind(7, cogs);
      order.bind(8, "Waiter " + std::to_string(rng.next(6)));
      order.bind(9, "User " + std::to_string(rng.next(4)) + ":till");
      order.bind(10, items.dump()).bind(11, stamp).bind(12, stamp).bind(13, stamp);
      order.step();
      order.reset();
      double first = split ? std::round(total * 50) / 100 : total;
      for (double amount :
           split ? std::vector<double>{first, total - first} : std::vector<double>{total}) {
        movement.bind(1, qz::random_id()).bind(2, "reg" + std::to_string(rng.next(kRegisters)));
        movement.bind(3, amount).bind(4, std::string(kMethods[rng.next(3)])).bind(5, id);
        movement.bind(6, stamp).bind(7, stamp);
        movement.step();
        movement.reset();
      }
      if (i % kPerDay == 0) {
        expense.bind(1, qz::random_id()).bind(2, 40.0).bind(3, stamp).bind(4, std::string("reg0"));
        expense.bind(5, stamp).bind(6, stamp);
        expense.step();
        expense.reset();
      }
      // A few spoiled ingredients a day, spread over its hours.
      if (i % (kPerDay / kWastePerDay) == 0) {
        double qty = 1 + rng.next(4);
        waste.bind(1, qz::random_id()).bind(2, "ing" + std::to_string(rng.next(20)));
        waste.bind(3, qty).bind(4, 3 * qty).bind(5, stamp).bind(6, stamp);
        waste.step();
        waste.reset();
      }
    }
  });
}

// The sums of both routes in plain SQL: orders, collected, cost, per product, category and
// waiter through json_each, cash per register and method, expenses, waste; then what the day's
// figures read beside the range's rows, the same for both: the registers' cash now and every
// drawer movement since the range began, read (the opening cash), the range's counted floats,
// and the customers' balances; the sales report also sums the range's purchases and supplier
// payments. Every answer's texts are read.
void direct_aggregate(qz::db::Connection& conn, const std::string& from, const std::string& to,
                      bool sales_report) {
  const char* queries[] = {
      "SELECT COUNT(*), SUM(total), SUM(CASE WHEN payment_status = 'paid' THEN amount_paid ELSE "
      "MIN(amount_paid, total) END), SUM(total_cogs) FROM orders WHERE timestamp >= ?1 AND "
      "timestamp <= ?2 AND status != 'cancelled'",
      "SELECT json_extract(i.value, '$.id'), SUM(json_extract(i.value, '$.quantity')), "
      "SUM(json_extract(i.value, '$.totalPrice')) FROM orders o, json_each(o.items) i WHERE "
      "o.timestamp >= ?1 AND o.timestamp <= ?2 GROUP BY 1",
      "SELECT p.category, SUM(json_extract(i.value, '$.totalPrice')) FROM orders o, "
      "json_each(o.items) i LEFT JOIN products p ON p.id = json_extract(i.value, '$.id') WHERE "
      "o.timestamp >= ?1 AND o.timestamp <= ?2 GROUP BY 1",
      "SELECT waiter_name, COUNT(*), SUM(amount_paid) FROM orders WHERE timestamp >= ?1 AND "
      "timestamp <= ?2 GROUP BY 1",
      "SELECT register_id, payment_method, SUM(amount) FROM cash_transactions WHERE created >= "
      "?1 AND created <= ?2 GROUP BY 1, 2",
      "SELECT SUM(amount) FROM expenses WHERE date >= ?1 AND date <= ?2",
      "SELECT SUM(value) FROM stock_movements WHERE type = 'waste' AND created >= ?1 AND "
      "created <= ?2",
      "SELECT SUM(current_balance) FROM cash_registers",
      "SELECT register_id, transfer_register_id, type, payment_method, amount FROM "
      "cash_transactions WHERE created >= ?1",
      "SELECT id FROM cash_transactions WHERE category IN ('opening_difference', "
      "'closing_difference', 'opening_balance') AND created >= ?1 AND created <= ?2",
      "SELECT SUM(current_balance) FROM customers WHERE current_balance > 0",
  };
  const char* sales_only[] = {
      "SELECT SUM(total_value) FROM stock_receipts WHERE status != 'cancelled' AND date >= ?1 AND "
      "date <= ?2",
      "SELECT SUM(amount) FROM supplier_payments WHERE status != 'cancelled' AND date >= ?1 AND "
      "date <= ?2",
  };
  auto run = [&](const char* sql) {
    auto st = conn.prepare(sql);
    std::string_view text(sql);
    if (text.find("?1") != text.npos) st.bind(1, from);
    if (text.find("?2") != text.npos) st.bind(2, to);
    std::size_t bytes = 0;
    while (st.step())
      for (int c = 0; c < st.columns(); ++c) bytes += st.text_view(c).size();
    return bytes;
  };
  std::size_t bytes = 0;
  for (const char* sql : queries) bytes += run(sql);
  if (sales_report)
    for (const char* sql : sales_only) bytes += run(sql);
  if (bytes == 0) throw std::runtime_error("nothing read");
}

struct Timing {
  double p50 = 0, p95 = 0;
};

Timing timed(const std::function<void()>& run) {
  for (int i = 0; i < kWarmRuns; ++i) run();
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    auto t0 = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return {qz::bench::percentile(ms, 0.5), qz::bench::percentile(ms, 0.95)};
}

}  // namespace

int main() {
  qz::bench::BenchStore bench("reports", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    auto first_day =
        std::chrono::floor<std::chrono::days>(SysClock::now()) - std::chrono::hours(24 * kDays);
    seed(store, first_day);
    std::string token = qz::bench::superuser_token(store);
    qz::http::Limits limits;
    limits.workers = kWorkers;
    qz::bench::LoopbackServer server(store, limits);
    qz::bench::HttpConnection http;
    auto post = [&](const std::string& path, const json& body) {
      auto res = http.send(bhttp::verb::post, path, body.dump(), token);
      if (res.result_int() != 200) throw std::runtime_error(path + " failed: " + res.body());
      return res.body().size();
    };

    // One day in the middle, and the 28 days that end with it.
    auto day = first_day + std::chrono::hours(24 * 50);
    std::string day_from = at(day),
                day_to = at(day + std::chrono::hours(24) - std::chrono::milliseconds(1));
    std::string month_from = at(day - std::chrono::hours(24 * 27));
    json buckets = json::array();
    for (int h = 0; h < 24; ++h)
      buckets.push_back(
          {{"name", std::to_string(h)},
           {"start", at(day + std::chrono::hours(h))},
           {"end", at(day + std::chrono::hours(h + 1) - std::chrono::milliseconds(1))}});

    qz::db::Connection own(store.database_file(), true);
    Timing a_day = timed([&] { direct_aggregate(own, day_from, day_to, true); });
    Timing a_month = timed([&] { direct_aggregate(own, month_from, day_to, false); });
    // Connected after the floors, which may keep it idle past the server's limit.
    http.connect(server.port());
    Timing b = timed([&] {
      post("/api/reports/sales", {{"from", day_from}, {"to", day_to}, {"buckets", buckets}});
    });
    Timing c = timed([&] {
      post("/api/analytics/owner", {{"start", month_from}, {"end", day_to}});
    });
    std::size_t raw_bytes = 0;
    Timing d = timed([&] {
      raw_bytes = 0;
      auto pages = [&](const std::string& collection, const std::string& field,
                       const std::string& fields) {
        std::string filter =
            field + " >= \"" + month_from + "\" && " + field + " <= \"" + day_to + "\"";
        for (int page = 1;; ++page) {
          auto res =
              http.send(bhttp::verb::get,
                        "/api/collections/" + collection + "/records?page=" + std::to_string(page) +
                            "&perPage=500&skipTotal=1&filter=" + qz::bench::url_encode(filter) +
                            (fields.empty() ? "" : "&fields=" + fields),
                        "", token);
          raw_bytes += res.body().size();
          if (json::parse(res.body())["items"].size() < 500) break;
        }
      };
      pages("orders", "timestamp",
            "id,timestamp,status,total,amount_paid,total_cogs,waiter_name,waiter_id,customer_id,"
            "payment_method,payment_status,is_term_payment,updatedBy,items");
      pages("cash_transactions", "created", "");
      pages("expenses", "date", "");
      pages("stock_movements", "created", "");
    });
    server.stop();

    std::printf("%d orders over %d days, %u hardware threads, p50 of %d warm runs\n", kOrders,
                kDays, std::thread::hardware_concurrency(), kRuns);
    std::printf("(a) plain SQL sums: a day %.1f ms, a 28-day month %.1f ms\n", a_day.p50,
                a_month.p50);
    std::printf("(b) /api/reports/sales, one day: %.1f ms = %.2f x (a) of the day (goal <= 2)\n",
                b.p50, b.p50 / a_day.p50);
    std::printf(
        "(c) /api/analytics/owner, 28 days: %.1f ms = %.2f x (a) of the month (goal <= 2)\n", c.p50,
        c.p50 / a_month.p50);
    std::printf("(d) the month's raw rows page by page: %.1f ms, %.1f MB\n", d.p50,
                raw_bytes / 1e6);
    qz::bench::figure("sales report of a day over 100,000 orders, p95", b.p95, a_day.p95, "ms",
                      "<=", 2);
    qz::bench::figure("owner analytics of 28 days over 100,000 orders, p95", c.p95, a_month.p95,
                      "ms", "<=", 2);
  }
  return 0;
}
