// The till's checkout over loopback HTTP, with the shipped schema and hooks, on a store holding
// 100,000 orders, 200,000 cash movements and 5,000 customers: POST /api/pos/checkout of a new
// order with two tenders, a customer and two promotions, one request at a time.
// For reference, a plain order create on the same server tells the commit's share from the
// checkout's. Beside it, its floor: every checkout followed by another done in plain SQL in one
// transaction on a connection of its own (the checkout, register and customer looked up, the order
// numbered and written with its trail entry, each promotion's use counted, each tender's cash
// movement and payment written and its register moved, the customer's balance summed again).
// Prints p50/p99 (goal p99 < 10 ms) and a figure of the p95 beside its floor (goal <= 3 x: the
// route also checks the caller's rights and the sale's totals); never part of the test run.
#include <algorithm>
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

// Sizes tied to each other: the movements are spread two to an order through order_ids[i / 2], so
// kMovements may be at most twice kOrders. At 200,000 the last index is 199,999 / 2 = 99,999, the
// last order; one pair more would read past the end of the vector.
constexpr int kOrders = 100000;
constexpr int kMovements = 200000;
constexpr int kCustomers = 5000;
constexpr int kRegisters = 4;
// Each of these is done twice, once by the route and once by the floor, so the store ends the
// timed loop with 4,000 orders more than it was filled with. A quarter as many plain creates
// follow.
constexpr int kCheckouts = 2000;

// The ids that checkout_body() picks from by the running number of the checkout, and the token
// sent with each request.
struct Fixture {
  std::vector<std::string> registers, customers, promotions;
  std::string token;
};

// Fills the store within a single write_now() call. The order of the steps matters: orders take
// their customers from f.customers, movements take f.registers and order_ids, and the registers'
// totals are summed once the movements are in.
Fixture fill(qz::db::Store& store) {
  Fixture f;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    f.registers = qz::bench::open_registers(ctx, store, kRegisters);
    // Both promotions go into every checkout, so the floor's promotion loop runs twice for each
    // one.
    for (const char* name : {"Lunch", "Loyal"})
      f.promotions.push_back(qz::bench::create_as_server(ctx, store, "promotions",
                                                         {{"name", name},
                                                          {"type", "discount_fixed"},
                                                          {"isActive", true},
                                                          {"usage_per_customer", 0}})["id"]);

    std::string now = qz::now_datetime();
    // Prepared once and run for each row. SQLite refuses new values on a statement that has been
    // stepped and not reset, so each pass ends with reset().
    auto customer = ctx.conn.prepare(
        "INSERT INTO customers (id, name, phone, is_unlimited_credit, enable_credit, "
        "current_balance, created, updated) VALUES (?, ?, ?, 1, 1, 0, ?, ?)");
    for (int i = 0; i < kCustomers; ++i) {
      std::string id = qz::random_id();
      customer.bind(1, id)
          .bind(2, "Guest " + std::to_string(i))
          .bind(3, std::to_string(600000 + i));
      customer.bind(4, now).bind(5, now);
      customer.step();
      customer.reset();
      f.customers.push_back(id);
    }

    // This insert leaves amount_paid out, so what these sales count for in the balance query of
    // checkout_in_sqlite() depends on what the schema puts there; NULL is taken as 0.
    auto order = ctx.conn.prepare(
        "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
        "total, items, customer_id, timestamp, created, updated) VALUES (?, ?, 'completed', "
        "'paid', 'cash', 'POS', ?, '[]', ?, ?, ?, ?)");
    std::vector<std::string> order_ids;
    for (int i = 0; i < kOrders; ++i) {
      // One order a second, oldest first: order 0 lies 100,000 seconds back (nearly 28 hours) and
      // the last one second back, so timestamps rise in the order of insertion.
      auto when = std::chrono::system_clock::now() - std::chrono::seconds(kOrders - i);
      std::string at = qz::format_datetime(when);
      std::string id = qz::random_id();
      // One order in four has a customer, the others an empty id. As i is then a multiple of 4,
      // only customers 0, 4, 8 and so on get any: 25,000 orders over 1,250 customers, 20 each.
      // Totals run from 10 to 59. The numbers share one fixed stamp, while the floor numbers its
      // own orders under today_stamp().
      order.bind(1, id)
          .bind(2, qz::orders::format_number("250101", qz::orders::Source::Pos, i + 1))
          .bind(3, double(10 + i % 50))
          .bind(4, i % 4 ? std::string() : f.customers[i % kCustomers]);
      order.bind(5, at).bind(6, at).bind(7, at);
      order.step();
      order.reset();
      order_ids.push_back(id);
    }

    auto movement = ctx.conn.prepare(
        "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
        "description, category, related_order_id, payment_method, is_system_generated, created, "
        "updated) VALUES (?, ?, 'encaissement', 'sale', ?, 'POS Order', 'Vente', ?, ?, 1, ?, ?)");
    // Order k gets movements 2k (cash) and 2k + 1 (card). With four registers, order 0 lands on
    // registers 0 and 1, order 1 on 2 and 3, order 2 on 0 and 1 again.
    for (int i = 0; i < kMovements; ++i) {
      movement.bind(1, qz::random_id())
          .bind(2, f.registers[i % kRegisters])
          .bind(3, double(5 + i % 30))
          .bind(4, order_ids[i / 2])
          .bind(5, std::string(i % 2 ? "card" : "cash"));
      movement.bind(6, now).bind(7, now);
      movement.step();
      movement.reset();
    }
    // The plain inserts above leave the registers as they were opened, so their totals are set
    // here in one statement from the movements' sums. COALESCE gives 0 for a register without
    // movements, where SUM alone would give NULL.
    ctx.conn.exec(
        "UPDATE cash_registers SET total_in = (SELECT COALESCE(SUM(amount), 0) FROM "
        "cash_transactions t WHERE t.register_id = cash_registers.id), current_balance = "
        "initial_balance + (SELECT COALESCE(SUM(amount), 0) FROM cash_transactions t WHERE "
        "t.register_id = cash_registers.id)");
  });
  f.token = qz::bench::superuser_token(store);
  return f;
}

// The checkout of `body` the plainest way.
double checkout_in_sqlite(qz::db::Connection& conn, const std::string& body) {
  // Parsing the body is part of the measured work, as the route is sent the same kind of JSON
  // text. A check that fails throws, so a checkout that did only part of the work never yields a
  // time.
  return qz::bench::plain_write_ms(conn, [&] {
    json sent = json::parse(body);
    std::string checkout_id = sent["checkoutId"], order_id = sent["orderId"],
                register_id = sent["registerId"], customer_id = sent["customerId"];
    const json& order = sent["order"];
    // Either id is enough to call it a repeat, so a body sent twice is stopped before anything is
    // written. This is why each call needs a body with fresh ids.
    auto done = conn.prepare("SELECT 1 FROM orders WHERE checkout_id = ? OR id = ?");
    if (done.bind_all({checkout_id, order_id}).step()) throw std::runtime_error("checked out");
    done.reset();
    auto reg = conn.prepare("SELECT is_active FROM cash_registers WHERE id = ?");
    if (!reg.bind(1, register_id).step()) throw std::runtime_error("no register");
    reg.reset();
    auto customer = conn.prepare("SELECT name, current_balance FROM customers WHERE id = ?");
    if (!customer.bind(1, customer_id).step()) throw std::runtime_error("no customer");
    // Both values are copied out before the reset, after which the statement's columns can no
    // longer be read.
    std::string customer_name = customer.text(0);
    double stored_balance = customer.real(1);
    customer.reset();

    // Taken inside the transaction that also inserts the order, so the number and the row using it
    // are committed together.
    std::string number = qz::bench::next_pos_number_in_sqlite(conn, qz::orders::today_stamp());
    std::string now = qz::now_datetime();

    // With the bench's body, 15 + 10 = 25 against a total of 25: the order is "paid" with a
    // balance of 0. Tenders of 15 alone would make it "partial" with 10 left.
    double total = order["total"], paid = 0;
    for (const auto& t : sent["tenders"]) paid += t["amount"].get<double>();
    conn.prepare(
            "INSERT INTO orders (id, order_number, status, payment_status, payment_method, "
            "source, order_type, subtotal, total, amount_paid, balance, items, customer_id, "
            "checkout_id, updatedBy, timestamp, created, updated) VALUES (?, ?, 'completed', ?, "
            "'mixed', 'POS', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all({order_id, number, std::string(paid >= total ? "paid" : "partial"),
                   order["order_type"].get<std::string>(), order["subtotal"].get<double>(), total,
                   paid, total - paid, order["items"].dump(), customer_id, checkout_id,
                   order["updatedBy"].get<std::string>(), now, now, now})
        .step();
    // The snapshot is the order as it was sent, not the row as stored. The delta is the unpaid
    // rest, 0 for a sale paid in full.
    conn.prepare(
            "INSERT INTO order_audit_logs (id, order_id, order_number, action_type, summary, "
            "financial_delta, snapshot, created, updated) VALUES (?, ?, ?, 'order_created', ?, "
            "?, ?, ?, ?)")
        .bind_all({qz::random_id(), order_id, number, "Order #" + number + " created", total - paid,
                   order.dump(), now, now})
        .step();

    // The use is looked for by promotion and order before it is counted, so one order can't count
    // the same promotion twice. The counter is raised inside the UPDATE itself and not from a
    // value read earlier.
    for (const auto& promotion : sent["promotionIds"]) {
      std::string id = promotion;
      auto limits = conn.prepare(
          "SELECT usage_count, usage_limit, usage_per_customer FROM promotions WHERE id = ?");
      if (!limits.bind(1, id).step()) throw std::runtime_error("no promotion");
      limits.reset();
      auto twice =
          conn.prepare("SELECT 1 FROM promotion_usages WHERE promotion_id = ? AND order_id = ?");
      if (twice.bind_all({id, order_id}).step()) throw std::runtime_error("counted twice");
      twice.reset();
      conn.prepare("UPDATE promotions SET usage_count = usage_count + 1, updated = ? WHERE id = ?")
          .bind_all({now, id})
          .step();
      conn.prepare(
              "INSERT INTO promotion_usages (id, promotion_id, customer_id, session_id, order_id, "
              "usage_count, created, updated) VALUES (?, ?, ?, ?, ?, 1, ?, ?)")
          .bind_all({qz::random_id(), id, customer_id, sent["sessionId"].get<std::string>(),
                     order_id, now, now})
          .step();
    }

    // Must come before the loop over the tenders: inside it, the second tender would find the
    // first one's payment and throw.
    auto earlier = conn.prepare("SELECT 1 FROM payments WHERE order_id = ?");
    if (earlier.bind(1, order_id).step()) throw std::runtime_error("paid before");
    earlier.reset();
    for (const auto& t : sent["tenders"]) {
      std::string method = t["method"];
      double amount = t["amount"];
      // The values follow the order of the columns: the order's id is bound three times, for
      // notes, related_order_id and related_payment_id. For checkout 1 the description ends in
      // "Guest 7 (cash)" on the first tender and "Guest 7 (card)" on the second.
      conn.prepare(
              "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
              "description, category, notes, related_order_id, related_payment_id, "
              "related_invoice_ref, payment_method, is_system_generated, created_by, created, "
              "timestamp, createdAt, updated) VALUES (?, ?, 'encaissement', 'sale', ?, ?, "
              "'Vente', ?, ?, ?, ?, ?, 1, 'Current User', ?, ?, ?, ?)")
          .bind_all({qz::random_id(), t["registerId"].get<std::string>(), amount,
                     "POS Order #" + number + " - " + customer_name + " (" + method + ")", order_id,
                     order_id, order_id, "ORD-" + number, method, now, now, now, now})
          .step();
      // The cash tender passes 15, 15, 0 and the card tender 0, 10, 0: the first amount is given
      // for cash alone, the second for either method.
      qz::bench::move_register_in_sqlite(conn, t["registerId"], method == "cash" ? amount : 0,
                                         amount, 0);
      // The payment carries the order's id, which keeps it out of the on-account sum below. There
      // it would be subtracted a second time, as amount_paid already holds it.
      conn.prepare(
              "INSERT INTO payments (id, customer_id, order_id, amount, method, status, notes, "
              "reference, created, updated) VALUES (?, ?, ?, ?, ?, 'completed', ?, ?, ?, ?)")
          .bind_all({qz::random_id(), customer_id, order_id, amount, method,
                     "POS Payment for Order #" + number, t["registerId"].get<std::string>(), now,
                     now})
          .step();
    }

    // What the customer owes: their sales' unpaid rest less what they paid on account.
    auto owed = conn.prepare(
        "SELECT COALESCE((SELECT SUM(total + COALESCE(tip, 0) - COALESCE(amount_paid, 0)) FROM "
        "orders WHERE customer_id = ?1 AND status NOT IN ('cancelled', 'refunded')), 0) - "
        "COALESCE((SELECT SUM(amount) FROM payments WHERE customer_id = ?1 AND order_id = '' AND "
        "status NOT IN ('cancelled', 'refunded', 'failed')), 0)");
    // Run after the inserts, so the new order is in the sum. The query has no FROM of its own and
    // so gives exactly one row, even for a customer with no orders. ?1 stands in both subqueries
    // and is bound once.
    owed.bind(1, customer_id).step();
    double balance = owed.real(0);
    owed.reset();
    // A sale paid in full adds 0 to what is owed, so the customer's row is written only where the
    // stored balance differed from the sum already.
    if (balance != stored_balance)
      conn.prepare("UPDATE customers SET current_balance = ?, updated = ? WHERE id = ?")
          .bind_all({balance, now, customer_id})
          .step();
    // Reads the finished order back. Summing the length of every column makes SQLite fetch the
    // whole row and not merely find it.
    auto answer = conn.prepare("SELECT * FROM orders WHERE id = ?");
    if (!answer.bind(1, order_id).step()) throw std::runtime_error("the order is gone");
    std::size_t bytes = 0;
    for (int c = 0; c < answer.columns(); ++c) bytes += answer.text_view(c).size();
    if (bytes == 0) throw std::runtime_error("an empty order");
  });
}

// Two calls with the same i give the same register, customer and amounts but new checkout and
// order ids. So the route and the floor can each do checkout i on the same store without the
// second being taken for a repeat.
std::string checkout_body(const Fixture& f, int i) {
  const std::string& reg = f.registers[i % kRegisters];
  // The amounts have to agree with each other: 2 x 12.5 = 25 for the items, 25 for the total, 15 +
  // 10 for the tenders. Customers are taken in steps of 7, which shares no factor with 5,000, so
  // the 2,000 checkouts reach 2,000 different ones: 0, 7, 14, and 5 at i = 715. The texts are the
  // templates of the wording the floor writes out directly.
  json body = {
      {"checkoutId", qz::random_id()},
      {"orderId", qz::random_id()},
      {"create", true},
      {"order",
       {{"items", {{{"id", "p1"}, {"name", "Tagine"}, {"quantity", 2}, {"basePrice", 12.5}}}},
        {"order_type", "dine-in"},
        {"subtotal", 25},
        {"total", 25},
        {"source", "POS"},
        {"applied_promotions", json::array()},
        {"updatedBy", "Bench:client"}}},
      {"tenders",
       {{{"method", "cash"}, {"amount", 15}, {"registerId", reg}},
        {{"method", "card"}, {"amount", 10}, {"registerId", reg}}}},
      {"tip", 0},
      {"term", false},
      {"registerId", reg},
      {"customerId", f.customers[(i * 7) % kCustomers]},
      {"promotionIds", f.promotions},
      {"sessionId", "client"},
      {"texts",
       {{"pos_order_desc", "POS Order #{{orderNumber}} - {{customer}} ({{method}})"},
        {"pos_payment_note", "POS Payment for Order #{{orderNumber}}"},
        {"current_user", "Current User"}}}};
  return body.dump();
}

}  // namespace

int main() {
  // Declared outside the inner block, so the server, the client and the direct connection are all
  // gone before the store they work on.
  qz::bench::BenchStore bench("checkout", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    Fixture f = fill(store);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection client;
    client.connect(server.port());
    qz::db::Connection direct(store.database_file());
    std::vector<double> ms, direct_ms;
    // Route and floor take turns, so both meet the store at nearly the same size and the machine
    // in the same state. Run one after the other, the later would work on 2,000 more orders.
    for (int i = 0; i < kCheckouts; ++i) {
      std::string body = checkout_body(f, i);
      // The body is built before the clock starts, so the time covers sending the request and
      // receiving the answer. The floor's body is likewise built before its own timing begins.
      auto t0 = Clock::now();
      auto answer = client.send(bhttp::verb::post, "/api/pos/checkout", body, f.token);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (answer.result_int() != 200) throw std::runtime_error("checkout failed: " + answer.body());
      direct_ms.push_back(checkout_in_sqlite(direct, checkout_body(f, i)));
    }
    std::vector<double> plain_ms;
    // Runs after the checkouts, on the store they have grown, over the same connection and with
    // the same token.
    for (int i = 0; i < kCheckouts / 4; ++i) {
      auto t0 = Clock::now();
      auto answer = client.send(bhttp::verb::post, "/api/collections/orders/records",
                                R"({"total":25,"status":"pending","source":"POS"})", f.token);
      plain_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (answer.result_int() != 200) throw std::runtime_error("create failed: " + answer.body());
    }
    server.stop();

    std::printf("%d orders, %d movements, %d customers, journal WAL, synchronous FULL\n", kOrders,
                kMovements, kCustomers);
    std::printf(
        "checkout (2 tenders, a customer, 2 promotions), %d requests: p50 %.2f ms, p99 %.2f ms "
        "(goal p99 < 10 ms)\n",
        kCheckouts, percentile(ms, 0.5), percentile(ms, 0.99));
    std::printf("for reference, a plain order create, %d requests: p50 %.2f ms, p99 %.2f ms\n",
                kCheckouts / 4, percentile(plain_ms, 0.5), percentile(plain_ms, 0.99));
    std::printf("the same checkout in SQLite, %d: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms\n",
                kCheckouts, percentile(direct_ms, 0.5), percentile(direct_ms, 0.95),
                percentile(direct_ms, 0.99));
    // Sets p95 against p95, with 3 as the most the route may take of its floor: beside a floor of
    // 2 ms, up to 6 ms meets the goal.
    qz::bench::figure("a till checkout with two tenders, a customer and two promotions, p95",
                      percentile(ms, 0.95), percentile(direct_ms, 0.95), "ms", "<=", 3);
  }
  return 0;
}
