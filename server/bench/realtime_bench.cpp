// Realtime fan-out benchmark over loopback: 500 Server-Sent Events subscribers on `orders/*`
// while 20 writers create orders at a steady pace. The server runs in a forked child so that its
// memory is its own; both processes read the same monotonic clock, so the delay is measured from
// the server's commit (its change hook) to the frame's arrival at each subscriber.
// Prints the figures; never part of the test run.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>
#include <unordered_map>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/core/ids.h"
#include "server/db/store.h"
#include "server/http/server.h"
#include "server/realtime/broker.h"
#include "server/schema/ddl.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kSubscribers = 500;
constexpr int kWriters = 20;
constexpr auto kWriterPeriod = std::chrono::milliseconds(100);  // 10 orders/s per writer
constexpr auto kWriteTime = std::chrono::seconds(10);
constexpr auto kSettleTime = std::chrono::seconds(10);
constexpr int kClientThreads = 4;

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

const char* kOrderFields = R"([
  {"name":"order_number","type":"text"},
  {"name":"status","type":"select","values":["pending","completed"],"maxSelect":1},
  {"name":"items","type":"json"},
  {"name":"total","type":"number"},
  {"name":"updatedBy","type":"text"}])";

void create_orders(qz::db::Store& store) {
  qz::api::write_now(store, [&](qz::db::WriteContext& ctx) {
    json def = {{"name", "orders"},
                {"createRule", ""},
                {"listRule", ""},
                {"viewRule", ""},
                {"fields", json::parse(kOrderFields)}};
    qz::schema::save_collection(ctx.conn, *store.schema(),
                                qz::schema::collection_from_json(def, nullptr), nullptr);
    ctx.after_commit([&] { store.reload_schema(store.reader()); });
  });
}

// The child: serves until SIGTERM, then writes "id commit-ns" lines to `commits_file`.
[[noreturn]] void serve(const std::filesystem::path& dir, int port_pipe,
                        const std::filesystem::path& commits_file) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  {
    qz::db::Store store(dir);
    create_orders(store);
    // Registered before the broker's, so the time is taken right after the commit.
    std::vector<std::pair<std::string, long long>> commits;
    store.on_change([&](const qz::db::RecordChange& c) {
      if (c.collection == "orders") commits.emplace_back(c.record.value("id", ""), now_ns());
    });
    qz::http::Router router;
    qz::api::add_all_routes(router, store);
    qz::realtime::Broker broker(store);
    broker.add_routes(router);
    qz::http::Server server(router);
    unsigned short port = server.listen("127.0.0.1", 0);
    if (write(port_pipe, &port, sizeof port) != sizeof port) _exit(1);
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&signals, &sig);
      server.stop();
    });
    server.run();
    waiter.join();
    store.writer().stop();
    std::ofstream out(commits_file);
    for (const auto& [id, t] : commits) out << id << ' ' << t << '\n';
  }
  _exit(0);
}

struct Subscriber {
  std::vector<std::pair<std::string, long long>> got;  // record id, arrival
  std::atomic<int> count{0};                           // got.size(), for the waiting thread
  std::atomic<bool> connected{false};
};

asio::awaitable<bool> subscribe(tcp::endpoint ep, const std::string& client_id) {
  beast::tcp_stream s(co_await asio::this_coro::executor);
  co_await s.async_connect(ep, asio::use_awaitable);
  bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/realtime", 11};
  req.set(bhttp::field::host, "127.0.0.1");
  req.set(bhttp::field::content_type, "application/json");
  req.body() = json{{"clientId", client_id}, {"subscriptions", {"orders/*"}}}.dump();
  req.prepare_payload();
  co_await bhttp::async_write(s, req, asio::use_awaitable);
  beast::flat_buffer buf;
  bhttp::response<bhttp::string_body> res;
  co_await bhttp::async_read(s, buf, res, asio::use_awaitable);
  co_return res.result_int() == 204;
}

asio::awaitable<void> subscriber(tcp::endpoint ep, Subscriber& me, std::atomic<int>& ready) {
  beast::tcp_stream s(co_await asio::this_coro::executor);
  auto [cec] = co_await s.async_connect(ep, asio::as_tuple(asio::use_awaitable));
  if (cec) co_return;
  std::string head = "GET /api/realtime HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  co_await asio::async_write(s, asio::buffer(head), asio::use_awaitable);
  std::string pending;
  bool body = false;
  char chunk[16384];
  for (;;) {
    auto [ec, n] = co_await s.socket().async_read_some(asio::buffer(chunk),
                                                       asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    long long arrived = now_ns();
    pending.append(chunk, n);
    if (!body) {
      auto end = pending.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      pending.erase(0, end + 4);
      body = true;
    }
    for (auto end = pending.find("\n\n"); end != std::string::npos; end = pending.find("\n\n")) {
      std::string frame = pending.substr(0, end);
      pending.erase(0, end + 2);
      if (frame.rfind("id:", 0) == 0) {
        std::string id = frame.substr(3, frame.find('\n') - 3);
        if (co_await subscribe(ep, id)) {
          me.connected = true;
          ++ready;
        }
        continue;
      }
      if (frame.find("event:orders/*") == std::string::npos) continue;
      auto at = frame.find("\"id\":\"");
      if (at == std::string::npos) continue;
      at += 6;
      me.got.emplace_back(frame.substr(at, frame.find('"', at) - at), arrived);
      ++me.count;
    }
  }
}

asio::awaitable<void> writer(tcp::endpoint ep, int w, Clock::time_point start,
                             std::atomic<int>& created, std::atomic<int>& errors) {
  beast::tcp_stream s(co_await asio::this_coro::executor);
  co_await s.async_connect(ep, asio::use_awaitable);
  beast::flat_buffer buf;
  asio::steady_timer pace(co_await asio::this_coro::executor);
  for (int i = 0; start + i * kWriterPeriod < start + kWriteTime; ++i) {
    pace.expires_at(start + i * kWriterPeriod);
    co_await pace.async_wait(asio::use_awaitable);
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/collections/orders/records",
                                           11};
    req.set(bhttp::field::host, "127.0.0.1");
    req.set(bhttp::field::content_type, "application/json");
    req.body() = json{{"order_number", "260315#" + std::to_string(w * 10000 + i)},
                      {"status", "pending"},
                      {"items",
                       {{{"name", "Espresso"}, {"qty", 2}, {"price", 250}},
                        {{"name", "Croissant"}, {"qty", 1}, {"price", 180}}}},
                      {"total", 6.8},
                      {"updatedBy", "bench:" + std::to_string(w)}}
                     .dump();
    req.prepare_payload();
    co_await bhttp::async_write(s, req, asio::use_awaitable);
    bhttp::response<bhttp::string_body> res;
    co_await bhttp::async_read(s, buf, res, asio::use_awaitable);
    if (res.result_int() == 200)
      ++created;
    else
      ++errors;
  }
}

std::string proc_status(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) {
      auto v = line.substr(key.size() + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  return "?";
}

void raise_fd_limit() {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 65536);
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) std::perror("setrlimit");
  std::printf("file descriptors: %llu\n", static_cast<unsigned long long>(lim.rlim_cur));
}

}  // namespace

int main() {
  raise_fd_limit();
  auto dir = std::filesystem::temp_directory_path() / ("qz-bench-rt-" + qz::random_hex(6));
  std::filesystem::create_directories(dir);
  auto commits_file = dir / "commits.txt";
  int fds[2];
  if (pipe(fds) != 0) return 1;
  // Forked before this process starts any thread.
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    serve(dir / "pb", fds[1], commits_file);
  }
  close(fds[1]);
  unsigned short port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);

  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClientThreads; ++i) threads.emplace_back([&] { io.run(); });

  std::vector<Subscriber> subs(kSubscribers);
  std::atomic<int> ready{0};
  for (auto& sub : subs) asio::co_spawn(io, subscriber(ep, sub, ready), asio::detached);
  for (int i = 0; i < 300 && ready < kSubscribers; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string rss_idle = proc_status(child, "VmRSS");

  std::atomic<int> created{0}, errors{0};
  auto start = Clock::now() + std::chrono::milliseconds(100);
  std::vector<std::future<void>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(asio::co_spawn(io, writer(ep, w, start, created, errors), asio::use_future));
  for (auto& f : writers) f.get();
  double write_secs = std::chrono::duration<double>(Clock::now() - start).count();

  auto all_in = [&] {
    for (const auto& s : subs)
      if (s.connected && s.count < created) return false;
    return true;
  };
  auto settle_end = Clock::now() + kSettleTime;
  while (!all_in() && Clock::now() < settle_end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string rss = proc_status(child, "VmRSS"), peak = proc_status(child, "VmHWM");

  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  work.reset();
  io.stop();
  for (auto& t : threads) t.join();

  std::unordered_map<std::string, long long> committed;
  {
    std::ifstream in(commits_file);
    std::string id;
    long long t;
    while (in >> id >> t) committed[id] = t;
  }
  std::vector<double> ms;
  long long delivered = 0, missing = 0;
  for (const auto& s : subs) {
    if (!s.connected) continue;
    for (const auto& [id, t] : s.got) {
      auto it = committed.find(id);
      if (it != committed.end()) ms.push_back((t - it->second) / 1e6);
    }
    delivered += static_cast<long long>(s.got.size());
    missing += std::max<long long>(0, created - static_cast<long long>(s.got.size()));
  }
  auto pct = [&](double p) { return qz::bench::percentile(ms, p); };

  std::printf("loopback, %u hardware threads, %d client threads\n",
              std::thread::hardware_concurrency(), kClientThreads);
  std::printf("subscribers connected: %d of %d on orders/*\n", ready.load(), kSubscribers);
  std::printf("writers: %d, %d orders created (%d errors) in %.1f s = %.0f orders/s\n", kWriters,
              created.load(), errors.load(), write_secs, created / write_secs);
  std::printf("deliveries: %lld, missed: %lld\n", delivered, missing);
  std::printf("commit-to-delivery: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal p99 < 50 ms)\n",
              pct(0.50), pct(0.99), pct(1));
  std::printf(
      "server memory: RSS %s with subscribers idle, %s after the writes, peak %s "
      "(goal < 200 MB)\n",
      rss_idle.c_str(), rss.c_str(), peak.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
