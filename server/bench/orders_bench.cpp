// Order numbers, the order desk and the order trail over 100,000 stored orders, over loopback
// HTTP:
//  (a) p50/p95 of POST /api/orders/allocate-number, one request at a time (goal p95 < 10 ms),
//  (b) the six counts of the order desk, as the pages ask for them (goal < 300 ms),
//  (c) what the desk sends at once, a page of 25 and its six counts, for today (goal < 20 ms),
//  (d) the same over a month with a search text (goal < 150 ms),
//  (e) an order update that changes its lines, with its trail entry (goal < 5 ms).
// Beside (a), (b) and (e), their floors in plain SQL on a connection of their own, alternating
// with the requests: the number's counter read and moved (on a copy of the store, so that its
// commits are not another process's writes to the server), the six counts in one query and the
// order read and written with its trail entry (on the same file). Prints the figures, and a figure
// of each p95 beside its floor (goal <= 2 x); never part of the test run.
#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <future>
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

namespace beast = boost::beast;
namespace bhttp = beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;
using qz::bench::plain_read_ms;
using qz::bench::plain_write_ms;

namespace {

constexpr int kOrders = 100000;
constexpr int kPerDay = 1000;
constexpr int kAllocations = 1000;
constexpr int kCountRounds = 50;
constexpr int kRounds = 100;
constexpr int kUpdates = 500;
const char* const kNames[] = {"Nadia", "Karim", "Ana", "Yacine", "Lina", "Omar", "Sara", "Malik"};

// 100 days of 1,000 orders, the last one today's.
void fill_orders(qz::db::Store& store) {
  qz::api::write_now(store, [](qz::db::WriteContext& ctx) {
    auto st = ctx.conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "total, items, customer_name, table_name, waiter_name, timestamp, created, updated) "
        "VALUES (?, ?, ?, ?, ?, 'POS', ?, '[]', ?, ?, ?, ?, ?, ?)");
    static const char* kStatus[] = {"completed", "completed", "pending", "cancelled", "ready"};
    auto today = std::chrono::system_clock::now();
    for (int i = 0; i < kOrders; ++i) {
      int day = kOrders / kPerDay - 1 - i / kPerDay;
      auto when = today - std::chrono::hours(24 * day) + std::chrono::seconds(i % kPerDay);
      std::time_t t = std::chrono::system_clock::to_time_t(when);
      std::tm local{};
      localtime_r(&t, &local);
      char stamp[8];
      std::strftime(stamp, sizeof stamp, "%y%m%d", &local);
      std::string at = qz::format_datetime(when);
      st.bind(1, qz::random_id())
          .bind(2, qz::orders::format_number(stamp, qz::orders::Source::Pos, i % kPerDay + 1))
          .bind(3, std::string(kStatus[i % 5]))
          .bind(4, std::string(i % 7 ? "paid" : "unpaid"));
      st.bind(5, std::string(i % 11 ? "cash" : "term")).bind(6, double(10 + i % 50));
      st.bind(7, std::string(kNames[i % 8]) + " " + std::to_string(i % 97));
      st.bind(8, "T" + std::to_string(i % 20)).bind(9, std::string(kNames[(i + 3) % 8]));
      st.bind(10, at).bind(11, at).bind(12, at);
      st.step();
      st.reset();
    }
  });
}

struct Client {
  qz::bench::HttpConnection conn;
  std::string token;

  unsigned send(bhttp::verb verb, const std::string& target, const std::string& body = "") {
    return conn.send(verb, target, body, token).result_int();
  }
};

struct Request {
  bhttp::verb verb;
  std::string target, body;
};

// The six counters under `base` as the desk asks for them: one request to the counts route.
Request counts_request(const std::string& base) {
  json conditions = {
      {"all", ""},
      {"pending", "status = \"pending\""},
      {"completed",
       "(status = \"completed\" && (payment_method != \"term\" || payment_status = \"paid\"))"},
      {"cancelled", "status = \"cancelled\""},
      {"unpaid", "(payment_status = \"unpaid\" || payment_status = \"\")"},
      {"on_account", "(payment_method = \"term\" && payment_status != \"paid\")"}};
  return {bhttp::verb::post, "/api/orders/counts",
          json{{"filter", base}, {"counts", conditions}}.dump()};
}

// The desk's page of 25 and its counters over `base`, as the pages send them: both at once.
std::vector<Request> desk_requests(const std::string& base) {
  const std::string fields =
      "id,order_number,order_type,customer_name,customer_id,customer_phone,table_id,table_name,"
      "waiter_name,livreur_name,timestamp,total,amount_paid,status,payment_status,payment_method,"
      "source,updatedBy,is_edited";
  return {{bhttp::verb::get,
           "/api/collections/orders/records?page=1&perPage=25&sort=-timestamp,-id&fields=" +
               fields + "&filter=" + qz::bench::url_encode(base),
           ""},
          counts_request(base)};
}

std::vector<double> time_desk(std::vector<std::unique_ptr<Client>>& clients,
                              const std::vector<Request>& requests, int rounds) {
  std::vector<double> ms;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = Clock::now();
    std::vector<std::thread> sent;
    for (std::size_t i = 0; i < requests.size(); ++i)
      sent.emplace_back([&, i] {
        const Request& r = requests[i];
        if (clients[i]->send(r.verb, r.target, r.body) != 200)
          throw std::runtime_error("a desk request failed");
      });
    for (auto& t : sent) t.join();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return ms;
}

// The next POS number of `stamp` the plainest way.
double allocate_in_sqlite(qz::db::Connection& conn, const std::string& stamp) {
  return plain_write_ms(conn, [&] { qz::bench::next_pos_number_in_sqlite(conn, stamp); });
}

// The desk's six counts over `from` in one plain query.
double counts_in_sqlite(qz::db::Connection& conn, const std::string& from) {
  return plain_read_ms([&] {
    auto st = conn.prepare(
        "SELECT COUNT(*), SUM(status = 'pending'), SUM(status = 'completed' AND (payment_method != "
        "'term' OR payment_status = 'paid')), SUM(status = 'cancelled'), SUM(payment_status IN "
        "('unpaid', '')), SUM(payment_method = 'term' AND payment_status != 'paid') FROM orders "
        "WHERE timestamp >= ?");
    st.bind(1, from).step();
    if (st.integer(0) == 0) throw std::runtime_error("the counts found no order");
  });
}

// An order's lines and total changed the plainest way, with the reads and writes the route makes
// for the bench's superuser: the order read, each line's cost price looked up, the lines, total,
// stamps and profit figures written, and its trail entry with the actor, the terminal, a summary
// and the audited fields before and after.
double update_in_sqlite(qz::db::Connection& conn, const std::string& id, const json& body) {
  static const char* const kText[] = {
      "status", "payment_status", "payment_method", "order_type",  "table_name",   "customer_name",
      "note",   "cancel_note",    "table_id",       "customer_id", "discount_type"};
  static const char* const kMoney[] = {"subtotal", "discount", "discount_value", "tax",
                                       "tip",      "total",    "amount_paid",    "balance"};
  return plain_write_ms(conn, [&] {
    auto order = conn.prepare(
        "SELECT order_number, items, status, payment_status, payment_method, order_type, "
        "table_name, customer_name, note, cancel_note, table_id, customer_id, discount_type, "
        "subtotal, discount, discount_value, tax, tip, total, amount_paid, balance FROM orders "
        "WHERE id = ?");
    if (!order.bind(1, id).step()) throw std::runtime_error("no order " + id);
    std::string number = order.text(0);
    json before = {{"items", json::parse(order.text(1))}, {"order_number", number}};
    for (int i = 0; i < 11; ++i) before[kText[i]] = order.text(2 + i);
    for (int i = 0; i < 8; ++i) before[kMoney[i]] = order.real(13 + i);
    order.reset();
    double total = body["total"].get<double>(), cogs = 0;
    auto cost = conn.prepare("SELECT cost_price FROM products WHERE id = ?");
    for (const json& item : body["items"]) {
      cost.bind(1, item["id"].get<std::string>());
      if (cost.step()) cogs += item["quantity"].get<double>() * cost.real(0);
      cost.reset();
    }
    std::string now = qz::now_datetime();
    conn.prepare(
            "UPDATE orders SET items = ?, total = ?, updatedBy = ?, updated = ?, total_cogs = ?, "
            "gross_profit = ?, profit_margin = ? WHERE id = ?")
        .bind_all({body["items"].dump(), total, body["updatedBy"].get<std::string>(), now, cogs,
                   total - cogs, total > 0 ? (total - cogs) / total * 100 : 0.0, id})
        .step();
    json after = before;
    after["items"] = body["items"];
    after["total"] = total;
    double was = before["total"].get<double>();
    char summary[96];
    std::snprintf(summary, sizeof summary, "Items modified: %zu -> %zu line(s), total %.2f -> %.2f",
                  before["items"].size(), after["items"].size(), was, total);
    conn.prepare(
            "INSERT INTO order_audit_logs (id, order_id, order_number, action_type, actor_id, "
            "actor_name, terminal, summary, financial_delta, before, snapshot, created, updated) "
            "VALUES (?, ?, ?, 'items_modified', ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all({qz::random_id(15), id, number, std::string("bench-actor-id"),
                   std::string("bench@quenzo.test"), std::string("term-1"), std::string(summary),
                   total - was, before.dump(), after.dump(), now, now})
        .step();
  });
}

std::string range_filter(int days) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now - std::chrono::hours(24 * days));
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  std::string from =
      qz::format_datetime(std::chrono::system_clock::from_time_t(std::mktime(&local)));
  return "timestamp >= \"" + from + "\" && timestamp <= \"" +
         qz::format_datetime(now + std::chrono::hours(24)) + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path migrations = argc > 1 ? argv[1] : QZ_MIGRATIONS_DIR;
  qz::bench::BenchStore bench("orders", migrations);
  {
    qz::db::Store& store = bench.store();
    fill_orders(store);
    std::string token = qz::bench::superuser_token(store);
    qz::bench::LoopbackServer server(store);

    std::string stamp = qz::orders::today_stamp();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 7; ++i) {
      clients.push_back(std::make_unique<Client>());
      clients.back()->conn.connect(server.port());
      clients.back()->token = token;
    }
    qz::db::Connection direct(store.database_file());
    qz::db::Connection number_floor(qz::bench::floor_copy(store, "number-floor"));
    std::vector<double> alloc_ms, alloc_direct_ms;
    for (int i = 0; i < kAllocations; ++i) {
      auto t0 = Clock::now();
      unsigned status = clients[0]->send(bhttp::verb::post, "/api/orders/allocate-number",
                                         R"({"source":"POS","stamp":")" + stamp + R"("})");
      alloc_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (status != 200) throw std::runtime_error("allocate-number failed");
      alloc_direct_ms.push_back(allocate_in_sqlite(number_floor, stamp));
    }

    // The order desk's counters over one month, each round beside the same counts in SQLite.
    std::string from =
        qz::format_datetime(std::chrono::system_clock::now() - std::chrono::hours(24 * 30));
    std::vector<double> count_ms, count_direct_ms;
    for (int round = 0; round < kCountRounds; ++round) {
      auto one = time_desk(clients, {counts_request("timestamp >= \"" + from + "\"")}, 1);
      count_ms.push_back(one.front());
      count_direct_ms.push_back(counts_in_sqlite(direct, from));
    }
    auto day = time_desk(clients, desk_requests(range_filter(0)), kRounds);
    std::string search =
        "(order_number ~ \"ana 4\" || customer_name ~ \"ana 4\" || "
        "customer_phone ~ \"ana 4\" || table_name ~ \"ana 4\" || waiter_name "
        "~ \"ana 4\" || livreur_name ~ \"ana 4\")";
    auto month = time_desk(clients, desk_requests(range_filter(30) + " && " + search), kRounds);

    // Today's orders, each updated once: a line added, so the trail writes an entry. Every
    // other one is the floor's, updated in SQLite on its own copy of the store.
    qz::db::Connection lines_floor(qz::bench::floor_copy(store, "lines-floor"));
    std::vector<std::string> ids, direct_ids;
    {
      auto st = store.reader().prepare("SELECT id FROM orders ORDER BY timestamp DESC LIMIT ?");
      st.bind(1, 2 * kUpdates);
      for (int n = 0; st.step(); ++n) (n % 2 ? direct_ids : ids).push_back(st.text(0));
    }
    std::vector<double> update_ms, update_direct_ms;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      json body = {{"items", json::array({{{"id", "p1"}, {"name", "Soup"}, {"quantity", 2}}})},
                   {"total", 20 + static_cast<int>(i % 7)},
                   {"updatedBy", "Bench:term-1:order_edit"}};
      auto t0 = Clock::now();
      unsigned status = clients[0]->send(bhttp::verb::patch,
                                         "/api/collections/orders/records/" + ids[i], body.dump());
      update_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (status != 200) throw std::runtime_error("an order update failed");
      if (i < direct_ids.size())
        update_direct_ms.push_back(update_in_sqlite(lines_floor, direct_ids[i], body));
    }
    long long entries = 0;
    {
      // The requests' entries, not the floor's.
      auto st = store.reader().prepare(
          "SELECT COUNT(*) FROM order_audit_logs WHERE action_type = 'items_modified' AND "
          "order_id IN (SELECT value FROM json_each(?))");
      st.bind(1, json(ids).dump()).step();
      entries = st.integer(0);
    }
    server.stop();

    std::printf("%d stored orders, journal WAL, synchronous FULL, %u hardware threads\n", kOrders,
                std::thread::hardware_concurrency());
    std::printf("(a) allocate-number, %d requests: p50 %.2f ms, p95 %.2f ms (goal p95 < 10 ms)\n",
                kAllocations, percentile(alloc_ms, 0.5), percentile(alloc_ms, 0.95));
    std::printf("(b) the six counts, %d rounds: p50 %.1f ms, p95 %.1f ms (goal < 300 ms)\n",
                kCountRounds, percentile(count_ms, 0.5), percentile(count_ms, 0.95));
    std::printf(
        "(c) desk page and six counts, today, %d rounds: p50 %.1f ms, p99 %.1f ms (goal < 20 ms)\n",
        kRounds, percentile(day, 0.5), percentile(day, 0.99));
    std::printf(
        "(d) the same, a month with a search, %d rounds: p50 %.1f ms, p99 %.1f ms (goal < 150 "
        "ms)\n",
        kRounds, percentile(month, 0.5), percentile(month, 0.99));
    std::printf(
        "(e) order update with its trail entry, %zu updates (%lld entries): p50 %.2f ms, p99 %.2f "
        "ms (goal < 5 ms)\n",
        update_ms.size(), entries, percentile(update_ms, 0.5), percentile(update_ms, 0.99));
    std::printf("in SQLite: (a) p95 %.2f ms, (b) p95 %.1f ms, (e) p95 %.2f ms\n",
                percentile(alloc_direct_ms, 0.95), percentile(count_direct_ms, 0.95),
                percentile(update_direct_ms, 0.95));
    qz::bench::figure("an order number allocated, p95", percentile(alloc_ms, 0.95),
                      percentile(alloc_direct_ms, 0.95), "ms", "<=", 2);
    qz::bench::figure("the order desk's six counts over a month of 100,000 orders, p95",
                      percentile(count_ms, 0.95), percentile(count_direct_ms, 0.95), "ms", "<=", 2);
    qz::bench::figure("an order's lines changed, with its trail entry, p95",
                      percentile(update_ms, 0.95), percentile(update_direct_ms, 0.95), "ms",
                      "<=", 2);
  }
  return 0;
}
