// Load benchmark of the data server over loopback, bounded in count and time:
//  (a) record creates per second over HTTP with 32 keep-alive clients,
//  (b) the same inserts straight into SQLite, one autocommit insert per transaction, same
//      journal and synchronous settings,
//  (c) p50/p99 latency of a filtered, sorted page of 50 out of 100,000 records.
// Prints the figures and ratios; never part of the test run.
#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "server/api/context.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/http/server.h"
#include "server/schema/ddl.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kClients = 32;
constexpr int kMaxCreates = 40000;
constexpr auto kCreateTime = std::chrono::seconds(10);
constexpr int kDirectMax = 20000;
constexpr auto kDirectTime = std::chrono::seconds(10);
constexpr int kListRows = 100000;
constexpr int kListRequests = 2000;

const char* kFields = R"([{"name":"name","type":"text"},{"name":"qty","type":"number"},
  {"name":"status","type":"select","values":["open","closed"],"maxSelect":1}])";

void create_collection(qz::db::Store& store, const std::string& name) {
  std::promise<bool> done;
  store.writer().submit(
      {[&](qz::db::WriteContext& ctx) {
         auto schema = store.schema();
         json def = {
             {"name", name},
             {"createRule", ""},
             {"listRule", ""},
             {"fields", json::parse(kFields)},
             {"indexes", {"CREATE INDEX idx_" + name + "_qty ON " + name + " (status, qty)"}}};
         qz::schema::save_collection(ctx.conn, *schema,
                                     qz::schema::collection_from_json(def, nullptr), nullptr);
         ctx.after_commit([&] { store.reload_schema(store.reader()); });
         return true;
       },
       [&](bool ok) { done.set_value(ok); }});
  if (!done.get_future().get()) throw std::runtime_error("cannot create the collection");
}

asio::awaitable<void> create_client(tcp::endpoint ep, std::atomic<int>& left,
                                    Clock::time_point deadline, std::atomic<int>& errors) {
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  co_await stream.async_connect(ep, asio::use_awaitable);
  beast::flat_buffer buf;
  while (left.fetch_sub(1) > 0 && Clock::now() < deadline) {
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/collections/bench_http/records",
                                           11};
    req.set(bhttp::field::host, "127.0.0.1");
    req.set(bhttp::field::content_type, "application/json");
    req.body() = R"({"name":"Espresso","qty":3,"status":"open"})";
    req.prepare_payload();
    co_await bhttp::async_write(stream, req, asio::use_awaitable);
    bhttp::response<bhttp::string_body> res;
    co_await bhttp::async_read(stream, buf, res, asio::use_awaitable);
    if (res.result_int() != 200) errors++;
  }
}

double http_creates(tcp::endpoint ep, int& done_count, int& errors_out) {
  asio::io_context io;
  std::atomic<int> left{kMaxCreates}, errors{0};
  auto start = Clock::now();
  for (int i = 0; i < kClients; ++i)
    asio::co_spawn(io, create_client(ep, left, start + kCreateTime, errors), asio::detached);
  io.run();
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  done_count = kMaxCreates - std::max(0, left.load());
  done_count = std::min(done_count, kMaxCreates);
  errors_out = errors;
  return done_count / secs;
}

double direct_inserts(const std::filesystem::path& file, int& count) {
  qz::db::Connection conn(file);
  conn.exec(
      "CREATE TABLE direct (id TEXT PRIMARY KEY NOT NULL, name TEXT DEFAULT '' NOT NULL, qty "
      "NUMERIC DEFAULT 0 NOT NULL, status TEXT DEFAULT '' NOT NULL, created TEXT DEFAULT '' NOT "
      "NULL, updated TEXT DEFAULT '' NOT NULL)");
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
  std::promise<bool> done;
  store.writer().submit({[](qz::db::WriteContext& ctx) {
                           auto st = ctx.conn.prepare(
                               "INSERT INTO bench_list (id, name, qty, status, created, updated) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
                           for (int i = 0; i < kListRows; ++i) {
                             st.bind(1, qz::random_id())
                                 .bind(2, "item " + std::to_string(i))
                                 .bind(3, int64_t{i % 1000});
                             st.bind(4, std::string(i % 3 ? "closed" : "open"))
                                 .bind(5, std::string("2026-01-01 00:00:00.000Z"));
                             st.bind(6, std::string("2026-01-01 00:00:00.000Z"));
                             st.step();
                             st.reset();
                           }
                           return true;
                         },
                         [&](bool ok) { done.set_value(ok); }});
  done.get_future().get();
}

std::vector<double> list_latencies(tcp::endpoint ep) {
  asio::io_context io;
  tcp::socket sock(io);
  sock.connect(ep);
  beast::flat_buffer buf;
  std::vector<double> ms;
  std::string target =
      "/api/collections/bench_list/records?perPage=50&skipTotal=1&sort=-qty&filter=" +
      std::string("status%3D%22open%22%20%26%26%20qty%3E%3D500");
  for (int i = 0; i < kListRequests; ++i) {
    bhttp::request<bhttp::empty_body> req{bhttp::verb::get, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    auto t0 = Clock::now();
    bhttp::write(sock, req);
    bhttp::response<bhttp::string_body> res;
    bhttp::read(sock, buf, res);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (res.result_int() != 200) throw std::runtime_error("list failed: " + res.body());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("qz-bench-" + qz::random_hex(6));
  {
    qz::db::Store store(dir / "pb");
    create_collection(store, "bench_http");
    create_collection(store, "bench_list");
    qz::http::Router router;
    qz::api::add_all_routes(router, store);
    qz::http::Server server(router);
    unsigned short port = server.listen("127.0.0.1", 0);
    std::thread serving([&] { server.run(); });
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);

    int created = 0, errors = 0;
    double http_rate = http_creates(ep, created, errors);
    int direct_count = 0;
    double direct_rate = direct_inserts(dir / "direct.db", direct_count);
    fill_list_collection(store);
    auto ms = list_latencies(ep);
    server.stop();
    serving.join();

    std::printf("journal WAL, synchronous FULL, %u hardware threads\n",
                std::thread::hardware_concurrency());
    std::printf("(a) HTTP creates, %d clients: %d in total, %d errors, %.0f/s\n", kClients, created,
                errors, http_rate);
    std::printf("(b) direct SQLite autocommit inserts: %d in total, %.0f/s\n", direct_count,
                direct_rate);
    std::printf("    ratio (a)/(b): %.2f (goal >= 0.50)\n", http_rate / direct_rate);
    std::printf(
        "(c) list 50 of %d (filtered, sorted), %d requests: p50 %.2f ms, p99 %.2f ms (goal p99 < 5 "
        "ms)\n",
        kListRows, kListRequests, ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
