// Load benchmark of the data server over loopback, bounded in count and time, printed side by
// side with the same work straight in SQLite:
//  (a) GET /api/health with 32 keep-alive clients (no database), beside the same load on the
//      plainest Beast server with as many threads (plain_http_server.h),
//  (b) record creates over HTTP with 32 keep-alive clients, signed in as a superuser (and, for
//      comparison, without a token),
//  (c) the same inserts straight into SQLite, one autocommit insert per transaction, with the
//      server's own journal and synchronous settings,
//  (d) p50/p95/p99 latency of a filtered, sorted page of 50 out of 100,000 records (signed in),
//      against its floor: the plain Beast server answering the same request by stepping the same
//      statement and writing its rows as JSON in the plainest way. Beside them, for reading the
//      cost: the query straight in SQLite, and the plain server's round trip of the route's own
//      answer bytes, what any HTTP answer of that size costs,
//  (e) 500 realtime subscribers on orders while 20 writers create orders at a steady pace:
//      commit-to-delivery delay.
// Prints the figures and ratios, and a [figure] line of each for scripts/bench.sh; never part of
// the test run. Arguments name the phases to run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/bench/bench_store.h"
#include "server/bench/bench_support.h"
#include "server/bench/plain_http_server.h"
#include "server/bench/realtime_load.h"
#include "server/core/ids.h"
#include "server/db/ddl.h"
#include "server/db/store.h"
#include "server/http/server.h"
#include "server/realtime/broker.h"

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kClients = 32;
constexpr int kClientThreads = 4;
constexpr long kMaxHealth = 2000000;
constexpr auto kHealthTime = std::chrono::seconds(5);
constexpr long kMaxCreates = 40000;
constexpr auto kCreateTime = std::chrono::seconds(8);
constexpr int kDirectMax = 20000;
constexpr auto kDirectTime = std::chrono::seconds(8);
constexpr int kListRows = 100000;
constexpr int kListRequests = 2000;

const char* kFields = R"([{"name":"name","type":"text"},{"name":"qty","type":"number"},
  {"name":"status","type":"select","values":["open","closed"],"maxSelect":1}])";
const char* kCreateBody = R"({"name":"Espresso","qty":3,"status":"open"})";
// What the server runs for the page below (superuser: the list rule is "1=1").
const char* kListSql =
    "SELECT r.* FROM bench_list AS r WHERE (1=1) AND ((r.status = ? AND r.qty >= ?)) ORDER BY "
    "r.qty DESC LIMIT ? OFFSET ?";

void create_collection(qz::db::Store& store, const std::string& name) {
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    auto schema = store.schema();
    json def = {{"name", name},
                {"createRule", ""},
                {"listRule", ""},
                {"fields", json::parse(kFields)},
                {"indexes", {"CREATE INDEX idx_" + name + "_qty ON " + name + " (status, qty)"}}};
    qz::db::save_collection(ctx.conn, *schema, qz::schema::collection_from_json(def, nullptr),
                            nullptr);
    ctx.after_commit([&] { store.reload_schema(store.reader()); });
  });
}

double direct_inserts(const std::filesystem::path& file, int& count) {
  qz::db::Connection conn(file);
  conn.exec(
      "CREATE TABLE direct (id TEXT PRIMARY KEY NOT NULL, name TEXT DEFAULT '' NOT NULL, qty "
      "NUMERIC DEFAULT 0 NOT NULL, status TEXT DEFAULT '' NOT NULL, created TEXT DEFAULT '' NOT "
      "NULL, updated TEXT DEFAULT '' NOT NULL); CREATE INDEX idx_direct_qty ON direct (status, "
      "qty)");
  auto st = conn.prepare(
      "INSERT INTO direct (id, name, qty, status, created, updated) VALUES (?, ?, ?, ?, ?, ?)");
  auto start = Clock::now();
  count = 0;
  while (count < kDirectMax && Clock::now() - start < kDirectTime) {
    st.bind(1, qz::random_id())
        .bind(2, std::string("Espresso"))
        .bind(3, int64_t{3})
        .bind(4, std::string("open"));
    st.bind(5, std::string("2026-01-01 00:00:00.000Z"))
        .bind(6, std::string("2026-01-01 00:00:00.000Z"));
    st.step();
    st.reset();
    ++count;
  }
  return count / std::chrono::duration<double>(Clock::now() - start).count();
}

void fill_list_collection(qz::db::Store& store) {
  qz::api::write_now(store, [](qz::db::WriteContext& ctx) {
    auto st = ctx.conn.prepare(
        "INSERT INTO bench_list (id, name, qty, status, created, updated) VALUES (?, ?, ?, ?, ?, "
        "?)");
    for (int i = 0; i < kListRows; ++i) {
      st.bind(1, qz::random_id()).bind(2, "item " + std::to_string(i)).bind(3, int64_t{i % 1000});
      st.bind(4, std::string(i % 3 ? "closed" : "open"))
          .bind(5, std::string("2026-01-01 00:00:00.000Z"));
      st.bind(6, std::string("2026-01-01 00:00:00.000Z"));
      st.step();
      st.reset();
    }
  });
}

struct Latency {
  double p50 = 0, p95 = 0, p99 = 0;
};

Latency percentiles(const std::vector<double>& ms) {
  return {qz::bench::percentile(ms, 0.5), qz::bench::percentile(ms, 0.95),
          qz::bench::percentile(ms, 0.99)};
}

const std::string kListTarget =
    "/api/collections/bench_list/records?perPage=50&skipTotal=1&sort=-qty&filter="
    "status%3D%22open%22%20%26%26%20qty%3E%3D500";

// The page's round trips; `answer` gets the last answer's body.
Latency list_over_http(tcp::endpoint ep, const std::string& token, std::string& answer) {
  qz::bench::HttpConnection http;
  http.sock.connect(ep);
  std::vector<double> ms;
  for (int i = 0; i < kListRequests; ++i) {
    auto t0 = Clock::now();
    auto res = http.send(bhttp::verb::get, kListTarget, "", token);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (res.result_int() != 200) throw std::runtime_error("list failed: " + res.body());
    if (i + 1 == kListRequests) answer = res.body();
  }
  return percentiles(std::move(ms));
}

Latency list_in_sqlite(const std::filesystem::path& file) {
  qz::db::Connection conn(file, true);
  std::vector<double> ms;
  std::size_t bytes = 0;
  for (int i = 0; i < kListRequests; ++i) {
    auto t0 = Clock::now();
    auto st = conn.prepare(kListSql);
    st.bind(1, std::string("open")).bind(2, int64_t{500}).bind(3, int64_t{50}).bind(4, int64_t{0});
    int rows = 0;
    while (st.step()) {
      for (int c = 0; c < st.columns(); ++c) bytes += st.text(c).size();
      ++rows;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (rows != 50) throw std::runtime_error("direct list answered " + std::to_string(rows));
  }
  if (bytes == 0) throw std::runtime_error("direct list read nothing");
  return percentiles(std::move(ms));
}

// The page as plain code answers it: the same statement, each row's columns under their names
// (made once a page), a text with a quote or backslash escaped byte by byte, in the list
// answer's frame. Served by the plain Beast
// server, it is the floor of the route, which must parse, check, read and write all of that.
std::string plain_page(qz::db::Connection& conn, const std::string& collection_id) {
  auto st = conn.prepare(kListSql);
  st.bind(1, std::string("open")).bind(2, int64_t{500}).bind(3, int64_t{50}).bind(4, int64_t{0});
  const std::string opening =
      R"({"collectionId":")" + collection_id + R"(","collectionName":"bench_list")";
  std::vector<std::string> keys;
  for (int c = 0; c < st.columns(); ++c) keys.push_back(",\"" + st.column_name(c) + "\":");
  std::string out = R"({"page":1,"perPage":50,"totalItems":-1,"totalPages":-1,"items":[)";
  out.reserve(16 * 1024);
  for (bool first = true; st.step(); first = false) {
    if (!first) out += ',';
    out += opening;
    for (int c = 0; c < st.columns(); ++c) {
      out += keys[c];
      if (st.column_type(c) == SQLITE_INTEGER) {
        out += std::to_string(st.integer(c));
        continue;
      }
      const std::string_view text = st.text_view(c);
      out += '"';
      if (text.find_first_of("\"\\") == std::string_view::npos) {
        out += text;
      } else {
        for (char ch : text) {
          if (ch == '"' || ch == '\\') out += '\\';
          out += ch;
        }
      }
      out += '"';
    }
    out += '}';
  }
  return out + "]}";
}

// Commit instants of the orders the fan-out creates, taken on the writer's thread.
class CommitClock {
 public:
  explicit CommitClock(qz::db::Store& store) {
    store.on_change([this](const qz::db::RecordChange& c) {
      if (c.collection != "orders") return;
      long long t = qz::bench::now_ns();
      std::lock_guard lock(mutex_);
      times_[c.record.value("id", "")] = t;
    });
  }
  std::unordered_map<std::string, long long> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, long long> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Phases to run, by name (health creates direct list realtime); all of them by default.
  std::set<std::string> only(argv + 1, argv + argc);
  auto runs = [&](const char* phase) { return only.empty() || only.count(phase) > 0; };
  qz::bench::raise_fd_limit();
  auto dir = std::filesystem::temp_directory_path() / ("qz-bench-" + qz::random_hex(6));
  std::printf("journal WAL, synchronous FULL, %u hardware threads, %d clients on %d threads\n",
              std::thread::hardware_concurrency(), kClients, kClientThreads);
  {
    qz::db::Store store(dir / "pb");
    create_collection(store, "bench_http");
    create_collection(store, "bench_list");
    qz::bench::create_orders(store);
    std::string token = qz::bench::superuser_token(store);
    // Before the broker's hook, so that the time is taken right after the commit.
    CommitClock commits(store);
    qz::http::Router router;
    qz::api::add_all_routes(router, store);
    qz::realtime::Broker broker(store);
    broker.add_routes(router);
    qz::http::Server server(router);
    unsigned short port = server.listen("127.0.0.1", 0);
    std::thread serving([&] { server.run(); });
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);

    using qz::bench::http_load;
    using qz::bench::raw_request;
    if (runs("health")) {
      auto health = http_load(ep, raw_request("GET", "/api/health"), kClients, kClientThreads,
                              kMaxHealth, kHealthTime);
      std::printf("(a) GET /api/health:          %8.0f/s  (%ld, %ld not 200)\n", health.rate(),
                  health.answers, health.failures);
      qz::bench::PlainHttpServer plain(std::thread::hardware_concurrency());
      tcp::endpoint plain_ep(asio::ip::make_address("127.0.0.1"), plain.start());
      auto floor = http_load(plain_ep, raw_request("GET", "/api/health"), kClients, kClientThreads,
                             kMaxHealth, kHealthTime);
      plain.stop();
      std::printf("    plain Beast server:       %8.0f/s  (%ld, %ld not 200)\n", floor.rate(),
                  floor.answers, floor.failures);
      // No goal of its own: it shows what the request path costs beyond the plainest server.
      qz::bench::figure("GET /api/health, 32 connections", health.rate(), floor.rate(), "/s", "",
                        0);
    }
    double signed_in_rate = 0, anonymous_rate = 0;
    if (runs("creates")) {
      const std::string target = "/api/collections/bench_http/records";
      auto signed_in = http_load(ep, raw_request("POST", target, token, kCreateBody), kClients,
                                 kClientThreads, kMaxCreates, kCreateTime);
      auto anonymous = http_load(ep, raw_request("POST", target, "", kCreateBody), kClients,
                                 kClientThreads, kMaxCreates, kCreateTime);
      signed_in_rate = signed_in.rate();
      anonymous_rate = anonymous.rate();
      std::printf("(b) creates, signed in:       %8.0f/s  (%ld, %ld not 200)\n", signed_in_rate,
                  signed_in.answers, signed_in.failures);
      std::printf("    creates, no token:        %8.0f/s  (%ld, %ld not 200)\n", anonymous_rate,
                  anonymous.answers, anonymous.failures);
    }
    if (runs("direct")) {
      int direct_count = 0;
      double direct_rate = direct_inserts(dir / "direct.db", direct_count);
      std::printf("(c) SQLite inserts, 1 tx each: %7.0f/s  (%d)\n", direct_rate, direct_count);
      if (signed_in_rate > 0) {
        std::printf("    ratio (b)/(c): signed in %.2f, no token %.2f (goal >= 0.50)\n",
                    signed_in_rate / direct_rate, anonymous_rate / direct_rate);
        qz::bench::figure("creates over HTTP, signed in", signed_in_rate, direct_rate, "/s",
                          ">=", 0.5);
        qz::bench::figure("creates over HTTP, no token", anonymous_rate, direct_rate, "/s",
                          ">=", 0.5);
      }
    }
    if (runs("list")) {
      fill_list_collection(store);
      std::string answer;
      auto page = list_over_http(ep, token, answer);
      auto page_direct = list_in_sqlite(store.database_file());
      // One thread: the data server keeps each connection on one I/O thread too.
      qz::bench::PlainHttpServer same_bytes(1, answer);
      std::string plain_answer;
      auto bytes_only = list_over_http({asio::ip::make_address("127.0.0.1"), same_bytes.start()},
                                       token, plain_answer);
      same_bytes.stop();
      qz::db::Connection floor_conn(store.database_file(), true);
      const std::string collection_id = [&] {
        auto st = floor_conn.prepare("SELECT id FROM _collections WHERE name = 'bench_list'");
        if (!st.step()) throw std::runtime_error("no bench_list collection");
        return st.text(0);
      }();
      qz::bench::PlainHttpServer served_plain(
          1, [&] { return plain_page(floor_conn, collection_id); });
      auto page_plain = list_over_http({asio::ip::make_address("127.0.0.1"), served_plain.start()},
                                       token, plain_answer);
      served_plain.stop();
      if (plain_answer.find("\"items\":[{") == std::string::npos)
        throw std::runtime_error("the plain page answered " + plain_answer.substr(0, 80));
      std::printf("(d) page of 50 of %d, filtered and sorted, %d requests:\n", kListRows,
                  kListRequests);
      std::printf("    over HTTP:   p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n", page.p50, page.p95,
                  page.p99);
      std::printf("    in SQLite:   p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n", page_direct.p50,
                  page_direct.p95, page_direct.p99);
      std::printf(
          "    plain Beast server, the same %zu bytes: p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n",
          answer.size(), bytes_only.p50, bytes_only.p95, bytes_only.p99);
      std::printf(
          "    plain Beast server, the page read and written (%zu bytes): p50 %.3f ms, p95 %.3f "
          "ms, "
          "p99 %.3f ms\n",
          plain_answer.size(), page_plain.p50, page_plain.p95, page_plain.p99);
      std::printf("    ratio p95 HTTP/SQLite: %.2f; HTTP/plain server's page: %.2f (goal <= 2)\n",
                  page.p95 / page_direct.p95, page.p95 / page_plain.p95);
      qz::bench::figure("page of 50 of 100,000, p95", page.p95, page_plain.p95, "ms", "<=", 2);
    }
    if (runs("realtime")) {
      qz::bench::FanOut load;
      auto r = qz::bench::fan_out(
          ep, load, [] {}, [&] { return commits.times(); });
      std::printf("(e) realtime: %d of %d subscribers, %d orders created (%d errors), %.0f/s\n",
                  r.connected, load.subscribers, r.created, r.errors, r.created / r.write_seconds);
      std::printf(
          "    deliveries %lld, missed %lld; commit to delivery p50 %.2f ms, p99 %.2f "
          "ms (goal p99 < 50 ms)\n",
          r.delivered, r.missed, r.p50, r.p99);
      qz::bench::figure("realtime to 500 subscribers, p99", r.p99, 0, "ms", "<=", 50);
      qz::bench::figure("realtime deliveries missed", static_cast<double>(r.missed), 0, "",
                        "<=", 0);
    }
    server.stop();
    serving.join();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
