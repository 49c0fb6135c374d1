// The retail catalogue over 50,000 products, 75,000 variants and 100,000 barcodes, over loopback
// HTTP: p50/p95 of a fresh first page of the workspace (counted), of a later page, of the facets
// (goal: each catalogue route < 200 ms), of a 50-line checkout (goal < 50 ms) and of the till's
// whole catalogue index in one answer (part of the index load's goal, < 3 s).
// Beside the first page and the checkout, their floors in plain SQL on a connection of their own,
// alternating with the requests on the same file: the page's rows and products read and counted;
// the sale's lines priced, the sale, its stock movements with their variants and catalogue rows
// moved, and its cash movement with its register moved, in one transaction. Prints the figures,
// and a figure of each p95 beside its floor (goal <= 2 x); never part of the test run.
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
#include "server/erp/erp_records.h"
#include "server/records/records.h"

namespace bhttp = boost::beast::http;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

using qz::bench::percentile;
using qz::bench::plain_read_ms;
using qz::bench::plain_write_ms;

namespace {

constexpr int kProducts = 50000;
constexpr int kVariants = 75000;
constexpr int kBarcodes = 100000;
constexpr int kRounds = 40;
constexpr int kCheckouts = 200;
// One client at a time: a small pool of workers, each warmed (its own SQLite connection, its page
// cache and statements) before the timed rounds, as the floor's one connection is, so that both
// sides are the steady state's and not a worker's first read of the file.
constexpr unsigned kWorkers = 4;
constexpr int kWarmRounds = 3 * kWorkers;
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

// The workspace's first page by stock, counted, the plainest way: the page's rows with their
// products read in full, and the rows counted.
double page_in_sqlite(qz::db::Connection& conn) {
  return plain_read_ms([&] {
    auto rows = conn.prepare(
        "SELECT r.*, p.* FROM erp_catalog_rows r JOIN erp_products p ON p.id = r.id WHERE "
        "r.status NOT IN ('archived', 'discontinued') ORDER BY r.total_stock DESC, r.id DESC "
        "LIMIT 50");
    std::size_t bytes = 0;
    while (rows.step())
      for (int c = 0; c < rows.columns(); ++c) bytes += rows.text_view(c).size();
    // Counted as the route counts the workspace as it opens: the table's count less the
    // archive's stretch of the status index.
    auto count = conn.prepare(
        "SELECT (SELECT COUNT(*) FROM erp_catalog_rows) - (SELECT COUNT(*) FROM erp_catalog_rows "
        "WHERE status IN ('archived', 'discontinued'))");
    count.step();
    if (bytes == 0 || count.integer(0) == 0) throw std::runtime_error("an empty page");
  });
}

// A checkout of `lines` (variant ids, one each) paid in cash, the plainest way.
double checkout_in_sqlite(qz::db::Connection& conn, const std::string& key,
                          const std::string& register_id, const std::vector<std::string>& lines) {
  return plain_write_ms(conn, [&] {
    auto settings = conn.prepare("SELECT erpEnabled FROM settings ORDER BY created LIMIT 1");
    if (!settings.step() || settings.integer(0) == 0) throw std::runtime_error("retail is off");
    settings.reset();
    auto used = conn.prepare("SELECT 1 FROM erp_sales WHERE client_key = ?");
    if (used.bind(1, key).step()) throw std::runtime_error("a client key used twice");
    used.reset();
    auto known = conn.prepare("SELECT 1 FROM cash_registers WHERE id = ?");
    if (!known.bind(1, register_id).step()) throw std::runtime_error("no register");
    known.reset();
    struct Priced {
      std::string variant, product;
      double price, avg_cost;
      bool stocked;
    };
    std::vector<Priced> priced;
    json items = json::array();
    double total = 0;
    for (const auto& id : lines) {
      auto line = conn.prepare(
          "SELECT v.price, v.avg_cost, v.product_id, p.type, p.name FROM erp_variants v JOIN "
          "erp_products p ON p.id = v.product_id WHERE v.id = ? AND v.status = 'active' AND "
          "p.status = 'active'");
      if (!line.bind(1, id).step()) throw std::runtime_error("no sellable variant " + id);
      priced.push_back({id, line.text(2), line.real(0), line.real(1), line.text(3) == "stock"});
      items.push_back({{"variantId", id},
                       {"productId", line.text(2)},
                       {"productName", line.text(4)},
                       {"qty", 1},
                       {"unitPrice", line.real(0)}});
      total += line.real(0);
    }
    std::string now = qz::now_datetime(), sale_id = qz::random_id();
    auto counter = conn.prepare("SELECT value FROM erp_counters WHERE key = 'sale_number'");
    long long number = counter.step() ? counter.integer(0) + 1 : 1;
    counter.reset();
    if (number == 1)
      conn.prepare(
              "INSERT INTO erp_counters (id, key, value, created, updated) VALUES (?, "
              "'sale_number', 1, ?, ?)")
          .bind_all({qz::random_id(), now, now})
          .step();
    else
      conn.prepare("UPDATE erp_counters SET value = ?, updated = ? WHERE key = 'sale_number'")
          .bind_all({static_cast<int64_t>(number), now})
          .step();
    json tenders = json::array({{{"method", "cash"}, {"amount", total}}});
    conn.prepare(
            "INSERT INTO erp_sales (id, status, client_key, sale_number, items, subtotal, total, "
            "amount_paid, tenders, register_id, answer, created, updated) VALUES (?, "
            "'completed', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all({sale_id, key, static_cast<int64_t>(number), items.dump(), total, total, total,
                   tenders.dump(), register_id,
                   json{{"saleId", sale_id}, {"saleNumber", number}, {"total", total}}.dump(), now,
                   now})
        .step();
    std::string label = "Retail sale #" + std::to_string(number);
    for (const auto& l : priced) {
      if (!l.stocked) continue;
      conn.prepare(
              "INSERT INTO erp_stock_movements (id, variant_id, type, qty, direction, unit_cost, "
              "value, ref_type, ref_id, note, created, updated) VALUES (?, ?, 'sale', 1, 'out', ?, "
              "?, 'sale', ?, ?, ?, ?)")
          .bind_all({qz::random_id(), l.variant, l.avg_cost, l.avg_cost, sale_id, label, now, now})
          .step();
      conn.prepare("UPDATE erp_variants SET stock = stock - 1, updated = ? WHERE id = ?")
          .bind_all({now, l.variant})
          .step();
      conn.prepare(
              "UPDATE erp_catalog_rows SET total_stock = total_stock - 1, stock_value = "
              "ROUND(stock_value - ?, 2), rollup_updated = ? WHERE id = ?")
          .bind_all({l.avg_cost, now, l.product})
          .step();
    }
    conn.prepare(
            "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
            "description, payment_method, is_system_generated, created, timestamp, createdAt, "
            "updated) VALUES (?, ?, 'encaissement', 'sale', ?, ?, 'cash', 1, ?, ?, ?, ?)")
        .bind_all({qz::random_id(), register_id, total, label, now, now, now, now})
        .step();
    qz::bench::move_register_in_sqlite(conn, register_id, total, total, 0);
  });
}

// The times of `rounds` requests; `between(i)`, untimed, runs after each (a floor's turn).
template <typename Send, typename Between>
std::vector<double> timed(int rounds, Send send, Between between) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    if (send(i) != 200) throw std::runtime_error("request failed");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    between(i);
  }
  return ms;
}

template <typename Send>
std::vector<double> timed(int rounds, Send send) {
  return timed(rounds, send, [](int) {});
}

// The variants of checkout `i`'s lines and what they come to.
std::pair<std::vector<std::string>, double> checkout_lines(int i) {
  std::vector<std::string> ids;
  double total = 0;
  for (int l = 0; l < kLines; ++l) {
    int v = (i * kLines + l) % kVariants;
    ids.push_back(std::string(1, 'v').append(std::to_string(v)));
    total += 1 + v % 40;
  }
  return {ids, total};
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path migrations = argc > 1 ? argv[1] : QZ_MIGRATIONS_DIR;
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
    qz::http::Limits limits;
    limits.workers = kWorkers;
    qz::bench::LoopbackServer server(store, limits);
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
    qz::db::Connection direct(store.database_file());
    std::vector<double> first_direct, checkout_direct;
    timed(
        kWarmRounds, [&](int) { return post("/api/erp/catalog/page", page); },
        [&](int) { page_in_sqlite(direct); });
    auto first = timed(
        kRounds, [&](int) { return post("/api/erp/catalog/page", page); },
        [&](int) { first_direct.push_back(page_in_sqlite(direct)); });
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
    // The checkouts' floor writes on its own copy of the store, so that its commits are not
    // foreign writes to the data server (see floor_copy).
    qz::db::Connection checkout_floor(qz::bench::floor_copy(store, "checkout-floor"));
    auto checkouts = timed(
        kCheckouts,
        [&](int i) {
          auto [ids, total] = checkout_lines(i);
          json lines = json::array();
          for (const auto& id : ids) lines.push_back({{"variantId", id}, {"qty", 1}});
          return post("/api/erp/checkout",
                      {{"clientKey", "bench-" + std::to_string(i)},
                       {"registerId", register_id},
                       {"discountType", "amount"},
                       {"discountValue", 0},
                       {"taxRate", 0},
                       {"taxEnabled", false},
                       {"tip", 0},
                       {"expectedTotal", total},
                       {"lines", lines},
                       {"tenders", {{{"method", "cash"}, {"amount", total}}}}});
        },
        [&](int i) {
          checkout_direct.push_back(checkout_in_sqlite(checkout_floor, "floor-" + std::to_string(i),
                                                       register_id, checkout_lines(i).first));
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
    std::printf("in SQLite: catalog page 1, counted, p95 %.1f ms; 50-line checkout p95 %.1f ms\n",
                percentile(first_direct, 0.95), percentile(checkout_direct, 0.95));
    qz::bench::figure("retail catalogue page 1 of 50,000 products, counted, p95",
                      percentile(first, 0.95), percentile(first_direct, 0.95), "ms", "<=", 2);
    qz::bench::figure("retail checkout of 50 lines, p95", percentile(checkouts, 0.95),
                      percentile(checkout_direct, 0.95), "ms", "<=", 2);
  }
  return 0;
}
