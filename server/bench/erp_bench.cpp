// The retail catalogue over 50,000 products, 75,000 variants and 100,000 barcodes, over loopback
// HTTP: p50/p95 of a fresh first page of the workspace (counted), of a later page, of the facets
// (goal: each catalogue route < 200 ms), of a 50-line checkout (goal < 50 ms) and of the till's
// whole catalogue index in one answer (part of the index load's goal, < 3 s).
// Prints the figures; never part of the test run.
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
#include "server/erp/erp_records.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;

namespace {

constexpr int kProducts = 50000;
constexpr int kVariants = 75000;
constexpr int kBarcodes = 100000;
constexpr int kRounds = 40;
constexpr int kCheckouts = 200;
constexpr int kLines = 50;

void fill_catalogue(qz::db::Store& store) {
  qz::api::write_now(store, [](qz::db::WriteContext& ctx) {
    std::string at = qz::now_datetime();
    auto p = ctx.conn.prepare(
        "INSERT INTO erp_products (id, item_number, name, sku, type, status, created, updated) "
        "VALUES (?, ?, ?, ?, 'stock', 'active', ?, ?)");
    for (int i = 0; i < kProducts; ++i) {
      p.bind(1, "p" + std::to_string(i)).bind(2, std::to_string(i + 1));
      p.bind(3, "Product " + std::to_string(i)).bind(4, "SKU-" + std::to_string(i));
      p.bind(5, at).bind(6, at);
      p.step();
      p.reset();
    }
    auto v = ctx.conn.prepare(
        "INSERT INTO erp_variants (id, product_id, name, price, avg_cost, stock, reorder_point, "
        "status, unit, created, updated) VALUES (?, ?, '', ?, 2, 1000000, 3, 'active', 'pcs', ?, "
        "?)");
    for (int i = 0; i < kVariants; ++i) {
      v.bind(1, "v" + std::to_string(i)).bind(2, "p" + std::to_string(i % kProducts));
      v.bind(3, double(1 + i % 40)).bind(4, at).bind(5, at);
      v.step();
      v.reset();
    }
    auto b = ctx.conn.prepare(
        "INSERT INTO erp_barcodes (id, barcode, variant_id, pack_qty, pack_price, created, "
        "updated) VALUES (?, ?, ?, 1, 0, ?, ?)");
    for (int i = 0; i < kBarcodes; ++i) {
      b.bind(1, "b" + std::to_string(i)).bind(2, std::to_string(4000000000000LL + i));
      b.bind(3, "v" + std::to_string(i % kVariants)).bind(4, at).bind(5, at);
      b.step();
      b.reset();
    }
    // Written past the hooks, so the workspace's rows are built the way a first start does.
    qz::erp::rebuild_catalog_rows(ctx.conn);
  });
}

// The retail switch on and one register, written as the server.
std::string prepare(qz::db::Store& store) {
  auto s = store.schema();
  std::string register_id;
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto root = qz::records::server_requester();
    auto st = ctx.conn.prepare("SELECT id FROM settings LIMIT 1");
    st.step();
    qz::records::update_record(ctx, store, *s, *s->find("settings"), st.text(0),
                               {{"erpEnabled", true}}, root);
    register_id =
        qz::bench::create_as_server(ctx, store, "cash_registers", {{"name", "Bench"}})["id"];
  });
  return register_id;
}

template <typename Send>
std::vector<double> timed(int rounds, Send send) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    if (send(i) != 200) throw std::runtime_error("request failed");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path migrations = argc > 1 ? argv[1] : "pb_migrations";
  qz::bench::BenchStore bench("erp", migrations);
  {
    qz::db::Store& store = bench.store();
    fill_catalogue(store);
    std::string register_id = prepare(store);
    std::string token = qz::bench::superuser_token(store);
    auto s = store.schema();
    // The installation's own admin member: lists as the till's staff see them, through the rules.
    json member;
    qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
      auto st = ctx.conn.prepare("SELECT id FROM users WHERE name = 'admin'");
      if (st.step()) member = *qz::records::find_record(ctx.conn, *s->find("users"), st.text(0));
    });
    std::string staff_token = qz::api::issue_token(store, *s->find("users"), member);
    qz::bench::LoopbackServer server(store);
    qz::bench::HttpConnection conn;
    conn.connect(server.port());
    auto post = [&](const std::string& path, const json& body) {
      return conn.send(bhttp::verb::post, path, body.dump(), token).result_int();
    };
    json page = {{"page", 1},
                 {"perPage", 50},
                 {"sort", {{"key", "stock"}, {"direction", "desc"}}},
                 {"search", ""},
                 {"filters", json::object()},
                 {"withCount", true},
                 {"asOf", ""},
                 {"since", "2000-01-01 00:00:00Z"}};
    auto first = timed(kRounds, [&](int) { return post("/api/erp/catalog/page", page); });
    auto later = timed(kRounds, [&](int i) {
      json next = page;
      next["page"] = 2 + i * 20;
      next["withCount"] = false;
      return post("/api/erp/catalog/page", next);
    });
    auto facets = timed(kRounds, [&](int) {
      return post("/api/erp/catalog/facets",
                  {{"filters", json::object()}, {"since", "2000-01-01 00:00:00Z"}});
    });
    auto checkouts = timed(kCheckouts, [&](int i) {
      json lines = json::array();
      double total = 0;
      for (int l = 0; l < kLines; ++l) {
        int v = (i * kLines + l) % kVariants;
        lines.push_back({{"variantId", "v" + std::to_string(v)}, {"qty", 1}});
        total += 1 + v % 40;
      }
      return post("/api/erp/checkout", {{"clientKey", "bench-" + std::to_string(i)},
                                        {"registerId", register_id},
                                        {"discountType", "amount"},
                                        {"discountValue", 0},
                                        {"taxRate", 0},
                                        {"taxEnabled", false},
                                        {"tip", 0},
                                        {"expectedTotal", total},
                                        {"lines", lines},
                                        {"tenders", {{{"method", "cash"}, {"amount", total}}}}});
    });
    // What the till's index load asks of the server: the whole catalogue in one answer.
    std::size_t index_bytes = 0;
    auto index = [&](const std::string& who) {
      auto res = conn.send(bhttp::verb::get, "/api/erp/catalog/index", "", who);
      index_bytes = res.body().size();
      return static_cast<int>(res.result_int());
    };
    auto index_root = timed(5, [&](int) { return index(token); });
    auto index_staff = timed(5, [&](int) { return index(staff_token); });
    server.stop();

    std::printf("%d products, %d variants, %d barcodes, %u hardware threads\n", kProducts,
                kVariants, kBarcodes, std::thread::hardware_concurrency());
    auto line = [](const char* what, const std::vector<double>& ms, const char* goal) {
      std::printf("%s: p50 %.1f ms, p95 %.1f ms (goal %s)\n", what, percentile(ms, 0.5),
                  percentile(ms, 0.95), goal);
    };
    line("catalog page 1, counted, by stock", first, "< 200 ms");
    line("catalog later page", later, "< 200 ms");
    line("facets", facets, "< 200 ms");
    line("50-line checkout", checkouts, "< 50 ms");
    line("the till's catalogue index, as a superuser", index_root, "the index load < 3 s");
    line("the till's catalogue index, as a member", index_staff, "the index load < 3 s");
    std::printf("the index answer: %.1f MB\n", index_bytes / 1e6);
  }
  return 0;
}
