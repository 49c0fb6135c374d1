// Cash ledger benchmark over loopback with the shipped schema and hooks, bounded in count:
//  (a) POST /api/cash/tx-summary for one register over 31 days, out of 100,000 movements on
//      5 registers (a year of them), with and without a direction and a search;
//  (b) a movement created over HTTP with its register moved in the same write: one client, then
//      8 clients at once;
//  (c) for reference, a plain record create on the same server, to tell the ledger's share of
//      (b) from the commit's.
// Beside (a) without a filter and (b) from one client, their floors in plain SQL on a connection
// of their own, alternating with the requests: the register's movements of the period summed and
// its balance at the newest of them, on the same file; the movement written and its register moved
// in one transaction, on a copy of the store (so that its commits are not another process's
// writes to the server). Prints p50/p95/max, and a figure of each p95 beside its floor (goal
// <= 2 x); never part of the test run.
#include <algorithm>
#include <boost/asio/connect.hpp>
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

namespace beast = boost::beast;
namespace bhttp = beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::plain_read_ms;
using qz::bench::plain_write_ms;

namespace {

constexpr int kRegisters = 5;
constexpr int kMovements = 100000;
constexpr int kDays = 365;
constexpr int kSummaryRequests = 300;
constexpr int kCreates = 1000;
constexpr int kClients = 8;
constexpr const char* kEmail = "bench@quenzo.test";
constexpr const char* kPassword = "bench-password-1";

std::string day_time(int day, int second) {
  // 2025-01-01 plus `day` days, as the stored fixed-width text.
  std::time_t t = 1735689600 + day * 86400 + second;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S.000Z", &tm);
  return out;
}

// Registers through the records layer (their hooks), the year of movements straight into
// SQLite, then each register's figures set to what its movements add up to.
std::vector<std::string> fill(qz::db::Store& store) {
  std::vector<std::string> ids;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto s = store.schema();
    qz::records::Requester root;
    root.auth = {{"collectionName", qz::schema::kSuperusers}, {"id", ""}};
    qz::records::create_record(ctx, store, *s, *s->find(qz::schema::kSuperusers),
                               {{"email", "root@quenzo.test"}, {"password", "root-password-1"}},
                               root);
    qz::records::create_record(ctx, store, *s, *s->find("users"),
                               {{"email", kEmail},
                                {"password", kPassword},
                                {"name", "Bench"},
                                {"role", "admin"},
                                {"role_key", "admin"}},
                               root);
    ids = qz::bench::open_registers(ctx, store, kRegisters);
    auto st = ctx.conn.prepare(
        "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
        "description, category, notes, reason, related_order_id, related_invoice_ref, "
        "related_payment_id, related_expense_id, payment_method, is_system_generated, "
        "transfer_register_id, transfer_tx_id, session_id, created_by, created, timestamp, "
        "createdAt, updated) VALUES (?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', ?, 0, ?, ?, '', "
        "'bench', ?, ?, ?, ?)");
    const char* methods[] = {"cash", "card", "ewallet"};
    for (int i = 0; i < kMovements; ++i) {
      int reg = i % kRegisters, kind = i % 20;
      std::string type = kind < 12 ? "encaissement" : kind < 17 ? "decaissement" : "transfert";
      std::string op = kind < 12 ? "sale" : kind < 17 ? "expense" : "transfer_out";
      std::string when = day_time(i * kDays / kMovements, i % 86400);
      std::string id = qz::random_id(15);
      st.bind(1, id)
          .bind(2, ids[reg])
          .bind(3, type)
          .bind(4, op)
          .bind(5, static_cast<double>(100 + (i * 37) % 9000) / 100.0);
      st.bind(6, "Order " + std::to_string(i)).bind(7, std::string(methods[i % 3]));
      st.bind(8, type == "transfert" ? ids[(reg + 1) % kRegisters] : std::string())
          .bind(9, type == "transfert" ? "TRANSFER-" + std::to_string(i) : std::string());
      st.bind(10, when).bind(11, when).bind(12, when).bind(13, when);
      st.step();
      st.reset();
    }
    ctx.conn.exec(
        "UPDATE cash_registers SET "
        "total_in = (SELECT COALESCE(SUM(amount), 0) FROM cash_transactions t WHERE "
        "(t.register_id = cash_registers.id AND t.type = 'encaissement') OR "
        "(t.transfer_register_id = cash_registers.id AND t.type = 'transfert')), "
        "total_out = (SELECT COALESCE(SUM(amount), 0) FROM cash_transactions t WHERE "
        "t.register_id = cash_registers.id AND t.type != 'encaissement')");
    ctx.conn.exec(
        "UPDATE cash_registers SET current_balance = initial_balance + total_in - "
        "total_out");
  });
  return ids;
}

struct Client {
  qz::bench::HttpConnection conn;
  explicit Client(unsigned short port) { conn.connect(port); }
  // Milliseconds of one request; throws unless it answers 200.
  double post(const std::string& target, const std::string& body, const std::string& token,
              std::string* answer = nullptr) {
    auto t0 = Clock::now();
    auto res = conn.send(bhttp::verb::post, target, body, token);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (res.result_int() != 200)
      throw std::runtime_error(target + " answered " + std::to_string(res.result_int()) + ": " +
                               res.body());
    if (answer) *answer = res.body();
    return ms;
  }
};

// A register's movements from `from` to `to` summed the plainest way: its balance read, the
// period's count, ins and outs, takings by method and cash moved, in one query over the movements
// that name it (as their register or a transfer's destination), and its balance just after the
// newest of them.
double summary_in_sqlite(qz::db::Connection& conn, const std::string& register_id,
                         const std::string& from, const std::string& to) {
  return plain_read_ms([&] {
    auto balance = conn.prepare("SELECT current_balance FROM cash_registers WHERE id = ?");
    if (!balance.bind(1, register_id).step()) throw std::runtime_error("no register");
    double at_top = balance.real(0);
    balance.reset();
    const std::string incoming =
        "(type = 'encaissement' OR (type = 'transfert' AND transfer_register_id = ?1))";
    const std::string cash = "COALESCE(payment_method, '') IN ('', 'cash')";
    const std::string taking = "type = 'encaissement'";
    auto sums = conn.prepare(
        "SELECT COUNT(*), SUM(CASE WHEN " + incoming + " THEN amount END), SUM(CASE WHEN " +
        incoming + " THEN 0 ELSE amount END), MAX(created || '|' || id), SUM(CASE WHEN " + taking +
        " AND " + cash + " THEN amount END), SUM(CASE WHEN " + taking +
        " AND payment_method = 'card' THEN amount END), SUM(CASE WHEN " + taking +
        " AND payment_method = 'ewallet' THEN amount END), SUM(CASE WHEN " + cash + " AND " +
        incoming + " THEN amount END), SUM(CASE WHEN " + cash + " AND NOT " + incoming +
        " THEN amount END) FROM cash_transactions WHERE (register_id = ?1 OR "
        "transfer_register_id = ?1) AND created >= ?2 AND created <= ?3");
    sums.bind_all({register_id, from, to}).step();
    if (sums.integer(0) == 0) throw std::runtime_error("an empty period");
    std::string top = sums.text(3);
    sums.reset();
    auto bar = top.find('|');
    auto later = conn.prepare(
        "SELECT COALESCE(SUM(CASE WHEN NOT (" + cash + ") THEN 0 WHEN " + incoming +
        " THEN amount ELSE -amount END), 0) FROM cash_transactions WHERE (register_id = ?1 OR "
        "transfer_register_id = ?1) AND (created > ?2 OR (created = ?2 AND id > ?3))");
    later.bind_all({register_id, top.substr(0, bar), top.substr(bar + 1)}).step();
    at_top -= later.real(0);
  });
}

// A hand movement `body` written the plainest way: its register read, the movement written and
// the register moved.
double movement_in_sqlite(qz::db::Connection& conn, const std::string& body) {
  return plain_write_ms(conn, [&] {
    json m = json::parse(body);
    std::string register_id = m["register_id"], type = m["type"];
    auto reg = conn.prepare("SELECT current_balance FROM cash_registers WHERE id = ?");
    if (!reg.bind(1, register_id).step()) throw std::runtime_error("no register");
    reg.reset();
    std::string now = qz::now_datetime();
    double amount = m["amount"], in = type == "encaissement" ? amount : 0, out = amount - in;
    conn.prepare(
            "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
            "description, payment_method, created_by, created, timestamp, createdAt, updated) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'bench', ?, ?, ?, ?)")
        .bind_all({qz::random_id(), register_id, type, m["operation_type"].get<std::string>(),
                   amount, m["description"].get<std::string>(),
                   m["payment_method"].get<std::string>(), now, now, now, now})
        .step();
    qz::bench::move_register_in_sqlite(conn, register_id, in - out, in, out);
  });
}

void report(const char* what, const std::vector<double>& ms, double goal) {
  double p95 = qz::bench::percentile(ms, 0.95);
  std::printf("%s: %zu requests, p50 %.2f ms, p95 %.2f ms, max %.2f ms (goal %s %.0f ms)\n", what,
              ms.size(), qz::bench::percentile(ms, 0.5), p95, qz::bench::percentile(ms, 1),
              p95 < goal ? "met, under" : "MISSED,", goal);
}

}  // namespace

int main() {
  qz::bench::BenchStore bench("cash", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    // Served before the fill, so that the registers are created with the movements' hooks.
    qz::bench::LoopbackServer server(store);
    auto t0 = Clock::now();
    auto registers = fill(store);
    double fill_s = std::chrono::duration<double>(Clock::now() - t0).count();

    Client one(server.port());
    std::string signed_in;
    one.post("/api/collections/users/auth-with-password",
             json{{"identity", kEmail}, {"password", kPassword}}.dump(), "", &signed_in);
    std::string token = json::parse(signed_in)["token"];

    qz::db::Connection direct(store.database_file());
    std::string answer;
    std::vector<double> plain, narrowed, plain_direct, single_direct;
    for (int i = 0; i < kSummaryRequests; ++i) {
      int first = 100 + i % 200;
      json body = {{"registerId", registers[0]},
                   {"from", day_time(first, 0)},
                   {"to", day_time(first + 30, 86399)},
                   {"direction", ""},
                   {"operation", ""},
                   {"method", ""},
                   {"search", ""}};
      plain.push_back(one.post("/api/cash/tx-summary", body.dump(), token, &answer));
      plain_direct.push_back(
          summary_in_sqlite(direct, registers[0], day_time(first, 0), day_time(first + 30, 86399)));
      body["direction"] = "in";
      body["search"] = "order 3";
      narrowed.push_back(one.post("/api/cash/tx-summary", body.dump(), token));
    }
    json last = json::parse(answer);

    std::vector<double> single;
    // A member writes cash in and cash out by hand; sales and expenses come from their routes.
    auto movement = [&](int i) {
      return json{{"register_id", registers[i % kRegisters]},
                  {"type", i % 3 ? "encaissement" : "decaissement"},
                  {"operation_type", i % 3 ? "manual_in" : "manual_out"},
                  {"amount", 12.5},
                  {"payment_method", "cash"},
                  {"description", "bench"}}
          .dump();
    };
    qz::db::Connection movement_floor(qz::bench::floor_copy(store, "movement-floor"));
    for (int i = 0; i < kCreates; ++i) {
      single.push_back(one.post("/api/collections/cash_transactions/records", movement(i), token));
      single_direct.push_back(movement_in_sqlite(movement_floor, movement(i)));
    }

    // The same write without a ledger: what the movement's hooks add to a record create.
    std::vector<double> plain_creates;
    for (int i = 0; i < kCreates; ++i)
      plain_creates.push_back(one.post("/api/collections/customers/records",
                                       json{{"name", "Guest " + std::to_string(i)}}.dump(), token));

    std::vector<std::vector<double>> each(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
      threads.emplace_back([&, c] {
        Client mine(server.port());
        for (int i = 0; i < kCreates / kClients; ++i)
          each[c].push_back(
              mine.post("/api/collections/cash_transactions/records", movement(i + c), token));
      });
    for (auto& t : threads) t.join();
    std::vector<double> together;
    for (auto& v : each) together.insert(together.end(), v.begin(), v.end());

    server.stop();

    std::printf(
        "%d movements on %d registers over %d days (filled in %.1f s), %u hardware threads\n",
        kMovements, kRegisters, kDays, fill_s, std::thread::hardware_concurrency());
    std::printf("last 31-day summary: count %s, totalIn %s, totalOut %s, balanceAtTop %s\n",
                last["count"].dump().c_str(), last["totalIn"].dump().c_str(),
                last["totalOut"].dump().c_str(), last["balanceAtTop"].dump().c_str());
    report("(a) tx-summary, one register, 31 days", plain, 150);
    report("(a) tx-summary, same with direction in and a search", narrowed, 150);
    report("(b) movement with its register move, 1 client", single, 15);
    report("(b) movement with its register move, 8 clients at once", together, 15);
    report("(c) for reference, a customer create (no hooks moving anything), 1 client",
           plain_creates, 15);
    std::printf("in SQLite: (a) p95 %.2f ms, (b) p95 %.2f ms\n",
                qz::bench::percentile(plain_direct, 0.95),
                qz::bench::percentile(single_direct, 0.95));
    qz::bench::figure("cash ledger summary of 31 days of 100,000 movements, p95",
                      qz::bench::percentile(plain, 0.95), qz::bench::percentile(plain_direct, 0.95),
                      "ms", "<=", 2);
    qz::bench::figure("a cash movement with its register moved, p95",
                      qz::bench::percentile(single, 0.95),
                      qz::bench::percentile(single_direct, 0.95), "ms", "<=", 2);
  }
  return 0;
}
