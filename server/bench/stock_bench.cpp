// The stock routes over loopback HTTP, with the shipped schema and hooks, on a store holding
// 500 ingredients and 30,000 stock movements:
//  - POST /api/inventory/receive of 50 lines with a payment (receipt, 50 movements, the payment,
//    its allocation and the cash-out row), one request at a time;
//  - completing an order of 20 lines of tracked products (each with a recipe of three
//    ingredients) against completing one of 20 untracked lines: the difference is what the
//    consumption hook adds.
// Beside each of the receive and the tracked completion, its floor: the same rows read and
// written in plain SQL in one transaction on a connection of its own, alternating with the
// requests on the same file. Prints p50/p99 (goals: receive < 50 ms; consumption adds < 5 ms)
// and a figure of each p95 beside its floor (goal <= 2 x); never part of the test run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/sqlite.h"
#include "server/db/store.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;
using qz::bench::plain_write_ms;

namespace {

// These counts are chosen to divide evenly. 30,000 movements over 500 ingredients give each
// ingredient 60, and 50 lines a receive means ten receives touch every ingredient once, so the 200
// receives reach each one 20 times.
constexpr int kIngredients = 500;
constexpr int kMovements = 30000;
// Half of 40 is 20, which equals kLines, so an order names each product of its kind exactly once.
// With three ingredients a recipe and no overlap between products, a tracked order consumes 60
// different ingredients.
constexpr int kProducts = 40;  // half tracked, half not
constexpr int kReceives = 200;
constexpr int kOrders = 300;
constexpr int kLines = 20;

// Record ids made by fill and reused by the request bodies and the floors. They also resolve in
// the floors' database files, because those are copied after fill has run.
struct Fixture {
  std::vector<std::string> ingredients, tracked, untracked;
  std::string supplier, register_id, token;
};

// Builds the starting data in a single write. The two large tables go in through prepared inserts,
// while the register, supplier, products and recipes go through create_as_server. The superuser
// token is made after that write has returned.
Fixture fill(qz::db::Store& store) {
  Fixture f;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto create = [&](const char* collection, const json& body) {
      return qz::bench::create_as_server(ctx, store, collection, body);
    };
    // Each receive pays 100 in cash, so 200 receives take 20,000 from this register. The opening
    // 1e9 keeps it far above zero throughout the run.
    f.register_id = create("cash_registers", {{"name", "Back office"},
                                              {"initial_balance", 1e9},
                                              {"accept", {"cash"}},
                                              {"is_active", true}})["id"];
    f.supplier = create("suppliers", {{"name", "Grain & Co"}, {"is_active", true}})["id"];

    std::string now = qz::now_datetime();
    // One statement serves all the rows and is reset after each step so that it can be bound
    // again. The stock of 1,000,000 never runs out: 300 tracked orders use 0.2 of an ingredient
    // each, 60 in total.
    auto ingredient = ctx.conn.prepare(
        "INSERT INTO ingredients (id, name, unit, stock, cost, is_active, created, updated) "
        "VALUES (?, ?, 'kg', 1000000, 2, 1, ?, ?)");
    for (int i = 0; i < kIngredients; ++i) {
      std::string id = qz::random_id();
      ingredient.bind(1, id).bind(2, "Ingredient " + std::to_string(i)).bind(3, now).bind(4, now);
      ingredient.step();
      ingredient.reset();
      f.ingredients.push_back(id);
    }
    auto movement = ctx.conn.prepare(
        "INSERT INTO stock_movements (id, ingredient_id, type, direction, qty, unit_cost, value, "
        "reason, created, updated) VALUES (?, ?, 'receive', 'in', 5, 2, 10, 'receive', ?, ?)");
    for (int i = 0; i < kMovements; ++i) {
      // The modulo deals the movements out in turn, so movement 500 belongs to ingredient 0 again.
      // These rows are history to give the table its size; the ingredients' stock is not adjusted
      // for them.
      movement.bind(1, qz::random_id()).bind(2, f.ingredients[i % kIngredients]);
      movement.bind(3, now).bind(4, now);
      movement.step();
      movement.reset();
    }
    for (int p = 0; p < kProducts; ++p) {
      // Even products are tracked and odd ones are not, and both kinds get a recipe below. The
      // flag is therefore what separates the two kinds of order, not the presence of recipe rows.
      bool tracked = p % 2 == 0;
      std::string id = create("products", {{"name", "Dish " + std::to_string(p)},
                                           {"price", 12},
                                           {"track_inventory", tracked}})["id"];
      (tracked ? f.tracked : f.untracked).push_back(id);
      // Product p takes the three ingredients from p * 3 on: product 0 uses 0, 1 and 2, product 2
      // uses 6, 7 and 8. The last product ends at 119, so the modulo matters only if the counts
      // change.
      for (int k = 0; k < 3; ++k)
        create("recipe_links", {{"owner_type", "product"},
                                {"owner_id", id},
                                {"product_id", id},
                                {"ingredient_id", f.ingredients[(p * 3 + k) % kIngredients]},
                                {"qty", 0.1}});
    }
  });
  f.token = qz::bench::superuser_token(store);
  return f;
}

// Builds request number i over a window of 50 consecutive ingredients: 0 to 49 for i = 0, and back
// to the same ones at i = 10. Quantities run from 4 to 6 and unit costs from 1.75 to 5.75, which
// makes every receipt worth 934.75.
std::string receive_body(const Fixture& f, int i) {
  json items = json::array();
  for (int l = 0; l < 50; ++l)
    items.push_back({{"ingredientId", f.ingredients[(i * 50 + l) % kIngredients]},
                     {"qty", 4 + l % 3},
                     {"unitCost", 1.75 + l % 5}});
  // The key is random on each call, so two bodies built for the same i have the same lines but
  // count as different receives. The payment of 100 covers only part of the 934.75, which leaves
  // the receipt partly unpaid.
  json body = {{"idempotencyKey", qz::random_id()},
               {"receipt",
                {{"supplierId", f.supplier},
                 {"date", "2026-03-05T00:00:00.000Z"},
                 {"reference", ""},
                 {"supplierRef", ""},
                 {"note", ""},
                 {"paymentMethod", "cash"},
                 {"registerId", f.register_id},
                 {"dueDate", ""},
                 {"items", items}}},
               {"payment", {{"amount", 100}, {"method", "cash"}, {"registerId", f.register_id}}}};
  return body.dump();
}

// Lines walk through the products and would start over if there were fewer than 20. Each line is 2
// at 12, so the total sent is 24 * 20 = 480.
std::string order_body(const std::vector<std::string>& products) {
  json items = json::array();
  for (int l = 0; l < kLines; ++l)
    items.push_back({{"id", products[l % products.size()]},
                     {"name", "Dish"},
                     {"quantity", 2},
                     {"basePrice", 12}});
  return json{{"items", items}, {"total", 24 * kLines}, {"status", "pending"}, {"source", "POS"}}
      .dump();
}

// An ingredient moved by a movement: stock, and for a priced receipt the weighted cost and the
// last purchase, as the ledger keeps them.
void move_ingredient(qz::db::Connection& conn, const std::string& id, double qty, bool in,
                     double unit_cost, const std::string& supplier, const std::string& now) {
  // Only an incoming movement with a positive cost may change the cost and last-purchase columns.
  // For a consumption the CASE branches write back what is already there, and only stock and the
  // update time change.
  bool priced = in && unit_cost > 0;
  // The right-hand sides read the row as it was before the update, so the average uses the old
  // stock. With 1,000,000 at 2, receiving 4 at 1.75 gives 2,000,007 / 1,000,004, stored as
  // 1.999999. ?3 is the unsigned quantity for the average and ?4 the signed one for the stock; the
  // bound list follows the placeholder numbers, not their order in the text.
  conn.prepare(
          "UPDATE ingredients SET cost = CASE WHEN ?1 = 1 THEN CASE WHEN stock <= 0 THEN ?2 ELSE "
          "round((stock * cost + ?3 * ?2) / (stock + ?3), 6) END ELSE cost END, stock = "
          "round(stock + ?4, 6), updated = ?5, last_cost = CASE WHEN ?1 = 1 THEN ?2 ELSE "
          "last_cost END, last_cost_date = CASE WHEN ?1 = 1 THEN ?5 ELSE last_cost_date END, "
          "last_supplier_id = CASE WHEN ?1 = 1 THEN ?7 ELSE last_supplier_id END WHERE id = ?6")
      .bind_all({int64_t(priced ? 1 : 0), unit_cost, qty, in ? qty : -qty, now, id, supplier})
      .step();
}

// Adds the ledger row only; the caller must pair it with move_ingredient, or stock and ledger
// drift apart. The quantity is passed as a positive number for both directions, and `direction`
// says which way it went.
void insert_movement(qz::db::Connection& conn, const std::string& ingredient, const char* type,
                     bool in, double qty, double unit_cost, const char* ref_type,
                     const std::string& ref_id, const char* reason, const std::string& now) {
  // The value is rounded to two decimals while quantity and unit cost are stored as given: 0.2 at
  // 1.999999 is stored with a value of 0.4.
  conn.prepare(
          "INSERT INTO stock_movements (id, ingredient_id, type, direction, qty, unit_cost, "
          "value, ref_type, ref_id, reason, created, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?)")
      .bind_all({qz::random_id(), ingredient, std::string(type), std::string(in ? "in" : "out"),
                 qty, unit_cost, std::round(qty * unit_cost * 100) / 100, std::string(ref_type),
                 ref_id, std::string(reason), now, now})
      .step();
}

// The receive of `body` the plainest way: the ingredients, supplier and register looked up, the
// receipt, a movement per line with its ingredient moved, the payment, its allocation and the
// cash-out row with its register moved.
double receive_in_sqlite(qz::db::Connection& conn, const std::string& body) {
  // The body is parsed inside the callback, so decoding the request is part of the work given to
  // plain_write_ms, whose result is returned as the time.
  return plain_write_ms(conn, [&] {
    json sent = json::parse(body);
    const json& receipt = sent["receipt"];
    std::string key = sent["idempotencyKey"], supplier = receipt["supplierId"],
                register_id = receipt["registerId"];
    // Looks up the idempotency key as a receive must. The bodies carry fresh random keys, so a hit
    // means the bench itself is wrong and the run stops.
    auto replay = conn.prepare("SELECT id FROM stock_receipts WHERE receive_key = ?");
    if (replay.bind(1, key).step()) throw std::runtime_error("a key used twice");
    double total = 0;
    // A first pass over the lines, before anything is written, because the receipt row needs the
    // total. It also finds unknown ingredients early. The sum is kept unrounded here and rounded
    // once after the loop.
    for (const auto& line : receipt["items"]) {
      auto known = conn.prepare("SELECT 1 FROM ingredients WHERE id = ?");
      if (!known.bind(1, line["ingredientId"].get<std::string>()).step())
        throw std::runtime_error("no such ingredient");
      total += line["qty"].get<double>() * line["unitCost"].get<double>();
    }
    for (const auto& [table, id] :
         {std::pair{"suppliers", supplier}, {"cash_registers", register_id}}) {
      // A table name cannot be a bound parameter, so it is joined into the text; it comes from the
      // two literals in the loop above.
      auto known = conn.prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ?");
      if (!known.bind(1, id).step()) throw std::runtime_error(std::string("no row in ") + table);
    }
    total = std::round(total * 100) / 100;
    std::string now = qz::now_datetime(), receipt_id = qz::random_id();
    conn.prepare(
            "INSERT INTO stock_receipts (id, supplier_id, date, items, total_value, "
            "payment_method, register_id, status, receive_key, created, updated) VALUES (?, ?, ?, "
            "?, ?, 'cash', ?, 'active', ?, ?, ?)")
        .bind_all({receipt_id, supplier, receipt["date"].get<std::string>(),
                   receipt["items"].dump(), total, register_id, key, now, now})
        .step();
    // The second pass writes. Each movement refers to the receipt inserted just before, and
    // carries the line's own cost rather than the ingredient's average.
    for (const auto& line : receipt["items"]) {
      std::string ingredient = line["ingredientId"];
      double qty = line["qty"], cost = line["unitCost"];
      insert_movement(conn, ingredient, "receive", true, qty, cost, "receipt", receipt_id,
                      "receive", now);
      move_ingredient(conn, ingredient, qty, true, cost, supplier, now);
    }
    // A payment never exceeds the receipt: with 100 sent and a total of 934.75, 100 is paid.
    double paid = std::min(sent["payment"]["amount"].get<double>(), total);
    std::string payment_id = qz::random_id();
    conn.prepare(
            "INSERT INTO supplier_payments (id, supplier_id, amount, type, method, register_id, "
            "date, status, created, updated) VALUES (?, ?, ?, 'payment', 'cash', ?, ?, 'active', "
            "?, ?)")
        .bind_all({payment_id, supplier, paid, register_id, now, now, now})
        .step();
    // There is a single receipt to settle, so the allocation takes the whole payment.
    conn.prepare(
            "INSERT INTO supplier_payment_allocations (id, payment_id, receipt_id, amount, "
            "created, updated) VALUES (?, ?, ?, ?, ?, ?)")
        .bind_all({qz::random_id(), payment_id, receipt_id, paid, now, now})
        .step();
    conn.prepare(
            "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
            "description, category, related_payment_id, related_invoice_ref, payment_method, "
            "created_by, created, timestamp, createdAt, updated) VALUES (?, ?, 'decaissement', "
            "'payment', ?, 'Supplier payment', 'supplier_payment', ?, ?, 'cash', 'system', ?, ?, "
            "?, ?)")
        .bind_all({qz::random_id(), register_id, paid, payment_id, receipt_id, now, now, now, now})
        .step();
    // The cash-out has to reach the register as well as the ledger: a payment of 100 is passed as
    // -100, 0 and 100.
    qz::bench::move_register_in_sqlite(conn, register_id, -paid, 0, paid);
  });
}

// Completing order `id` the plainest way: its lines read, each product's tracking and recipe
// looked up, one consume movement per ingredient with its ingredient moved, the order closed and
// its trail entry written.
double complete_in_sqlite(qz::db::Connection& conn, const std::string& id) {
  // Reads first and writes after: the quantities are summed over the whole order before the first
  // movement is inserted.
  return plain_write_ms(conn, [&] {
    auto order = conn.prepare("SELECT items, order_number FROM orders WHERE id = ?");
    if (!order.bind(1, id).step()) throw std::runtime_error("no order " + id);
    json items = json::parse(order.text(0));
    std::string number = order.text(1);
    // Both columns have been taken out by now, as a reset statement no longer offers its row.
    // Resetting ends this read before the same order is updated below.
    order.reset();
    // Keyed by ingredient, so an ingredient shared by several products would still give one
    // movement with the summed quantity.
    std::map<std::string, double> used;
    for (const auto& line : items) {
      std::string product = line["id"];
      auto tracked = conn.prepare("SELECT track_inventory FROM products WHERE id = ?");
      // A product that is missing or not tracked consumes nothing, and its recipe is not read.
      if (!tracked.bind(1, product).step() || tracked.integer(0) == 0) continue;
      auto recipe =
          conn.prepare("SELECT ingredient_id, qty FROM recipe_links WHERE product_id = ?");
      // Each recipe row adds its quantity times the line's: 0.1 for a dish ordered twice adds 0.2.
      recipe.bind(1, product);
      while (recipe.step()) used[recipe.text(0)] += recipe.real(1) * line["quantity"].get<double>();
    }
    std::string now = qz::now_datetime();
    for (const auto& [ingredient, qty] : used) {
      // Consumption is valued at the ingredient's current average cost, read before the movement
      // is written. A recipe pointing at an ingredient that no longer exists is passed over.
      auto cost = conn.prepare("SELECT cost FROM ingredients WHERE id = ?");
      if (!cost.bind(1, ingredient).step()) continue;
      double unit_cost = cost.real(0);
      cost.reset();
      insert_movement(conn, ingredient, "consume", false, qty, unit_cost, "order", id, "sale", now);
      // With `in` false the supplier and cost arguments leave their columns untouched, so the
      // empty supplier is not stored.
      move_ingredient(conn, ingredient, qty, false, unit_cost, "", now);
    }
    // The status changes in the same callback as the movements, so order and stock are committed
    // together.
    conn.prepare("UPDATE orders SET status = 'completed', updated = ? WHERE id = ?")
        .bind_all({now, id})
        .step();
    conn.prepare(
            "INSERT INTO order_audit_logs (id, order_id, order_number, action_type, summary, "
            "created, updated) VALUES (?, ?, ?, 'other', 'Status: completed', ?, ?)")
        .bind_all({qz::random_id(), id, number, now, now})
        .step();
  });
}

// A pending order of 20 lines of `products`, created over HTTP; answers its id.
std::string create_order(qz::bench::HttpConnection& client, const Fixture& f,
                         const std::vector<std::string>& products) {
  // Callers run this outside their timed section. Any answer but 200 ends the bench, since a later
  // completion would have no order to work on.
  auto created =
      client.send(bhttp::verb::post, "/api/collections/orders/records", order_body(products),
                  f.token);
  if (created.result_int() != 200) throw std::runtime_error("create failed: " + created.body());
  return json::parse(created.body())["id"].get<std::string>();
}

// The floor's orders: created as the route's are, then the store copied for the floor's own
// connection, so that its commits are not foreign writes to the data server (see floor_copy).
struct FloorOrders {
  // These orders exist both in the live store and in the copy, but are completed only in the copy.
  std::vector<std::string> ids;
  std::filesystem::path copy;
};

FloorOrders floor_orders(qz::bench::HttpConnection& client, const Fixture& f,
                         const std::vector<std::string>& products, qz::db::Store& store) {
  FloorOrders floor;
  // One order for each timed completion, all created before the copy is taken; an order made later
  // would be missing from the floor's file.
  for (int i = 0; i < kOrders; ++i) floor.ids.push_back(create_order(client, f, products));
  floor.copy = qz::bench::floor_copy(store, "completion-floor");
  return floor;
}

// Creates a pending order of 20 lines, then times the write that completes it; with `direct`,
// every order is followed by one of `floor_ids` completed in SQLite, its time in `direct_ms`.
std::vector<double> completions(qz::bench::HttpConnection& client, const Fixture& f,
                                const std::vector<std::string>& products,
                                qz::db::Connection* direct = nullptr,
                                const std::vector<std::string>* floor_ids = nullptr,
                                std::vector<double>* direct_ms = nullptr) {
  std::vector<double> ms;
  auto create = [&] { return create_order(client, f, products); };
  for (int i = 0; i < kOrders; ++i) {
    // Creation stays ahead of the clock, so the time covers only the PATCH and its answer.
    std::string id = create();
    auto t0 = Clock::now();
    auto done = client.send(bhttp::verb::patch, "/api/collections/orders/records/" + id,
                            R"({"status":"completed"})", f.token);
    // The time is taken before the status is checked, so reading the result costs the measurement
    // nothing.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (done.result_int() != 200) throw std::runtime_error("complete failed: " + done.body());
    // Passing `direct` requires the other two pointers as well, and at least kOrders floor ids, as
    // order i is paired with floor id i. Alternating exposes both sides to the same state of the
    // machine.
    if (direct) direct_ms->push_back(complete_in_sqlite(*direct, (*floor_ids)[i]));
  }
  return ms;
}

}  // namespace

int main() {
  // Declared outside the inner block, so the server, the client and the connections to the copies
  // are gone before the store is torn down.
  qz::bench::BenchStore bench("stock", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    Fixture f = fill(store);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection client;
    client.connect(server.port());
    // Copied after fill, so the fixture's ids are valid in it, and before the first receive, so
    // both sides start from the same rows.
    qz::db::Connection direct(qz::bench::floor_copy(store, "receive-floor"));
    std::vector<double> receive_ms, receive_direct_ms, tracked_direct_ms;
    for (int i = 0; i < kReceives; ++i) {
      std::string body = receive_body(f, i);
      auto t0 = Clock::now();
      auto answer = client.send(bhttp::verb::post, "/api/inventory/receive", body, f.token);
      receive_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (answer.result_int() != 200) throw std::runtime_error("receive failed: " + answer.body());
      // The body is built again to get a new key; the 50 lines are the same as those just sent to
      // the route.
      receive_direct_ms.push_back(receive_in_sqlite(direct, receive_body(f, i)));
    }
    // Untracked orders run without a floor, as they serve only as the baseline for the consumption
    // figure.
    auto plain_ms = completions(client, f, f.untracked);
    // Copied at this point so that the floor's file also holds the rows left by the receives and
    // the untracked orders, like the live store it is compared with.
    FloorOrders floor = floor_orders(client, f, f.tracked, store);
    qz::db::Connection completion_floor(floor.copy);
    auto tracked_ms =
        completions(client, f, f.tracked, &completion_floor, &floor.ids, &tracked_direct_ms);
    server.stop();

    std::printf("%d ingredients, %d movements before, journal WAL, synchronous FULL\n",
                kIngredients, kMovements);
    std::printf(
        "receive (50 lines and a payment), %d requests: p50 %.2f ms, p99 %.2f ms "
        "(goal < 50 ms)\n",
        kReceives, percentile(receive_ms, 0.5), percentile(receive_ms, 0.99));
    // The added cost is the difference of two medians from separate runs, not a median of paired
    // differences: 9 ms against 6 ms would print as 3 ms.
    double plain = percentile(plain_ms, 0.5), tracked = percentile(tracked_ms, 0.5);
    std::printf("completing %d untracked lines, %d orders: p50 %.2f ms, p99 %.2f ms\n", kLines,
                kOrders, plain, percentile(plain_ms, 0.99));
    std::printf("completing %d tracked lines, %d orders: p50 %.2f ms, p99 %.2f ms\n", kLines,
                kOrders, tracked, percentile(tracked_ms, 0.99));
    std::printf("consumption adds %.2f ms at p50 (goal < 5 ms)\n", tracked - plain);
    std::printf(
        "in SQLite: receive p50 %.2f ms, p95 %.2f ms; tracked completion p50 %.2f ms, "
        "p95 %.2f ms\n",
        percentile(receive_direct_ms, 0.5), percentile(receive_direct_ms, 0.95),
        percentile(tracked_direct_ms, 0.5), percentile(tracked_direct_ms, 0.95));
    qz::bench::figure("stock receive of 50 lines with a payment, p95", percentile(receive_ms, 0.95),
                      percentile(receive_direct_ms, 0.95), "ms", "<=", 2);
    qz::bench::figure("an order of 20 tracked lines completed, p95", percentile(tracked_ms, 0.95),
                      percentile(tracked_direct_ms, 0.95), "ms", "<=", 2);
  }
  return 0;
}
