// The stock routes over loopback HTTP, with the shipped schema and hooks, on a store holding
// 500 ingredients and 30,000 stock movements:
//  - POST /api/inventory/receive of 50 lines with a payment (receipt, 50 movements, the payment,
//    its allocation and the cash-out row), one request at a time;
//  - completing an order of 20 lines of tracked products (each with a recipe of three
//    ingredients) against completing one of 20 untracked lines: the difference is what the
//    consumption hook adds.
// Prints p50/p99 (goals: receive < 50 ms; consumption adds < 5 ms); never part of the test run.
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
#include "server/db/store.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kIngredients = 500;
constexpr int kMovements = 30000;
constexpr int kProducts = 40;  // half tracked, half not
constexpr int kReceives = 200;
constexpr int kOrders = 300;
constexpr int kLines = 20;

struct Fixture {
  std::vector<std::string> ingredients, tracked, untracked;
  std::string supplier, register_id, token;
};

Fixture fill(qz::db::Store& store) {
  Fixture f;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto create = [&](const char* collection, const json& body) {
      return qz::bench::create_as_server(ctx, store, collection, body);
    };
    f.register_id = create("cash_registers", {{"name", "Back office"},
                                              {"initial_balance", 1e9},
                                              {"accept", {"cash"}},
                                              {"is_active", true}})["id"];
    f.supplier = create("suppliers", {{"name", "Grain & Co"}, {"is_active", true}})["id"];

    std::string now = qz::now_datetime();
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
      movement.bind(1, qz::random_id()).bind(2, f.ingredients[i % kIngredients]);
      movement.bind(3, now).bind(4, now);
      movement.step();
      movement.reset();
    }
    for (int p = 0; p < kProducts; ++p) {
      bool tracked = p % 2 == 0;
      std::string id = create("products", {{"name", "Dish " + std::to_string(p)},
                                           {"price", 12},
                                           {"track_inventory", tracked}})["id"];
      (tracked ? f.tracked : f.untracked).push_back(id);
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

std::string receive_body(const Fixture& f, int i) {
  json items = json::array();
  for (int l = 0; l < 50; ++l)
    items.push_back({{"ingredientId", f.ingredients[(i * 50 + l) % kIngredients]},
                     {"qty", 4 + l % 3},
                     {"unitCost", 1.75 + l % 5}});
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

double percentile(std::vector<double> ms, double p) {
  std::sort(ms.begin(), ms.end());
  return ms[static_cast<std::size_t>(p * (ms.size() - 1))];
}

// Creates a pending order of 20 lines, then times the write that completes it.
std::vector<double> completions(qz::bench::HttpConnection& client, const Fixture& f,
                                const std::vector<std::string>& products) {
  std::vector<double> ms;
  std::string body = order_body(products);
  for (int i = 0; i < kOrders; ++i) {
    auto created = client.send(bhttp::verb::post, "/api/collections/orders/records", body, f.token);
    if (created.result_int() != 200) throw std::runtime_error("create failed: " + created.body());
    std::string id = json::parse(created.body())["id"];
    auto t0 = Clock::now();
    auto done = client.send(bhttp::verb::patch, "/api/collections/orders/records/" + id,
                            R"({"status":"completed"})", f.token);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (done.result_int() != 200) throw std::runtime_error("complete failed: " + done.body());
  }
  return ms;
}

}  // namespace

int main() {
  qz::bench::BenchStore bench("stock", QZ_MIGRATIONS_DIR);
  {
    qz::db::Store& store = bench.store();
    Fixture f = fill(store);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection client;
    client.connect(server.port());
    std::vector<double> receive_ms;
    for (int i = 0; i < kReceives; ++i) {
      std::string body = receive_body(f, i);
      auto t0 = Clock::now();
      auto answer = client.send(bhttp::verb::post, "/api/inventory/receive", body, f.token);
      receive_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (answer.result_int() != 200) throw std::runtime_error("receive failed: " + answer.body());
    }
    auto plain_ms = completions(client, f, f.untracked);
    auto tracked_ms = completions(client, f, f.tracked);
    server.stop();

    std::printf("%d ingredients, %d movements before, journal WAL, synchronous FULL\n",
                kIngredients, kMovements);
    std::printf(
        "receive (50 lines and a payment), %d requests: p50 %.2f ms, p99 %.2f ms "
        "(goal < 50 ms)\n",
        kReceives, percentile(receive_ms, 0.5), percentile(receive_ms, 0.99));
    double plain = percentile(plain_ms, 0.5), tracked = percentile(tracked_ms, 0.5);
    std::printf("completing %d untracked lines, %d orders: p50 %.2f ms, p99 %.2f ms\n", kLines,
                kOrders, plain, percentile(plain_ms, 0.99));
    std::printf("completing %d tracked lines, %d orders: p50 %.2f ms, p99 %.2f ms\n", kLines,
                kOrders, tracked, percentile(tracked_ms, 0.99));
    std::printf("consumption adds %.2f ms at p50 (goal < 5 ms)\n", tracked - plain);
  }
  return 0;
}
