// Realtime fan-out load over loopback, shared by the benchmarks that measure it: Server-Sent
// Events subscribers on `orders/*`, writers creating orders at a steady pace, and the delay from
// each commit (taken by a change hook registered before the broker's) to each frame's arrival.
// Server and clients read the same monotonic clock.
#pragma once

#include <sys/resource.h>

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
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/api/routes.h"
#include "server/bench/bench_support.h"
#include "server/db/ddl.h"
#include "server/db/store.h"

namespace qz::bench {

// A reading means nothing by itself; only the difference of two readings taken on one machine
// does, which is how fan_out gets a delay.
inline long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each subscriber holds a socket at both ends.
inline void raise_fd_limit() {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  // An unprivileged process may raise its soft limit only up to the hard one, hence the smaller of
  // the two: a hard limit of 4096 gives 4096. Child processes forked afterwards inherit the
  // result.
  lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 65536);
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) std::perror("setrlimit");
  std::printf("file descriptors: %llu\n", static_cast<unsigned long long>(lim.rlim_cur));
}

inline void create_orders(db::Store& store) {
  const char* fields = R"([
    {"name":"order_number","type":"text"},
    {"name":"status","type":"select","values":["pending","completed"],"maxSelect":1},
    {"name":"items","type":"json"},
    {"name":"total","type":"number"},
    {"name":"updatedBy","type":"text"}])";
  api::write_now(store, [&](db::WriteContext& ctx) {
    nlohmann::json def = {{"name", "orders"},
                          {"createRule", ""},
                          {"listRule", ""},
                          {"viewRule", ""},
                          {"fields", nlohmann::json::parse(fields)}};
    db::save_collection(ctx.conn, *store.schema(), schema::collection_from_json(def, nullptr),
                        nullptr);
    // The reload reads through the store's reader, so it waits for the commit; before that the new
    // collection would not be visible there.
    ctx.after_commit([&] { store.reload_schema(store.reader()); });
  });
}

// The subscriber's own coroutine fills this while the main thread polls the two atomics. `got` has
// no lock, so it may be read only once the client threads are joined.
struct Subscriber {
  std::vector<std::pair<std::string, long long>> got;  // record id, arrival
  std::atomic<int> count{0};                           // got.size(), for the waiting thread
  std::atomic<bool> connected{false};
};

namespace detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

// Sends the subscription on a second connection, because the caller's own socket is taken up by
// the endless event response. The reference parameters stay valid since the caller awaits the
// result. A network error throws and ends the calling subscriber, which then never counts as
// ready.
inline asio::awaitable<bool> subscribe(asio::ip::tcp::endpoint ep, const std::string& client_id,
                                       const std::string& token) {
  beast::tcp_stream s(co_await asio::this_coro::executor);
  co_await s.async_connect(ep, asio::use_awaitable);
  bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/realtime", 11};
  req.set(bhttp::field::host, "127.0.0.1");
  req.set(bhttp::field::content_type, "application/json");
  if (!token.empty()) req.set(bhttp::field::authorization, token);
  req.body() = nlohmann::json{{"clientId", client_id}, {"subscriptions", {"orders/*"}}}.dump();
  req.prepare_payload();
  co_await bhttp::async_write(s, req, asio::use_awaitable);
  beast::flat_buffer buf;
  bhttp::response<bhttp::string_body> res;
  co_await bhttp::async_read(s, buf, res, asio::use_awaitable);
  co_return res.result_int() == 204;
}

// Reads the event stream as raw bytes and cuts it into frames: the greeting carries the client id
// that `subscribe` needs, and later frames are recorded as deliveries. `me`, `token` and `ready`
// are references, so they must outlive the running coroutine.
inline asio::awaitable<void> subscriber(asio::ip::tcp::endpoint ep, const std::string& token,
                                        Subscriber& me, std::atomic<int>& ready) {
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
    // Taken before any parsing, so that the client's own work stays out of the delay. All frames
    // completed by one read share this instant.
    long long arrived = now_ns();
    pending.append(chunk, n);
    // The response head may arrive over several reads. Body bytes that came along with its end are
    // kept for the frame loop.
    if (!body) {
      auto end = pending.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      pending.erase(0, end + 4);
      body = true;
    }
    // A blank line ends a frame. One read may complete several, and an unfinished tail stays in
    // `pending` until the next read.
    for (auto end = pending.find("\n\n"); end != std::string::npos; end = pending.find("\n\n")) {
      std::string frame = pending.substr(0, end);
      pending.erase(0, end + 2);
      // Any frame that starts with `id:` is taken for the greeting, so order events are recorded
      // only if their frames start with another field.
      if (frame.rfind("id:", 0) == 0) {
        // For "id:abc" and a newline, the newline is at 6, so 6 - 3 = 3 characters are taken:
        // "abc".
        std::string id = frame.substr(3, frame.find('\n') - 3);
        if (co_await subscribe(ep, id, token)) {
          me.connected = true;
          ++ready;
        }
        continue;
      }
      if (frame.find("event:orders/*") == std::string::npos) continue;
      // Matches JSON written without spaces, and takes the first such key in the frame. The 6
      // added below is the length of the searched text, which leaves `at` on the id's first
      // character.
      auto at = frame.find("\"id\":\"");
      if (at == std::string::npos) continue;
      at += 6;
      me.got.emplace_back(frame.substr(at, frame.find('"', at) - at), arrived);
      ++me.count;
    }
  }
}

// Creates orders one after another on a single kept-open connection. An answer other than 200
// counts as an error, while a network failure throws and surfaces in fan_out at the future's
// `get`.
inline asio::awaitable<void> writer(asio::ip::tcp::endpoint ep, const std::string& token, int w,
                                    std::chrono::steady_clock::time_point start,
                                    std::chrono::milliseconds period,
                                    std::chrono::steady_clock::duration duration,
                                    std::atomic<int>& created, std::atomic<int>& errors) {
  beast::tcp_stream s(co_await asio::this_coro::executor);
  co_await s.async_connect(ep, asio::use_awaitable);
  beast::flat_buffer buf;
  asio::steady_timer pace(co_await asio::this_coro::executor);
  for (int i = 0; i * period < duration; ++i) {
    // Each slot is counted from the shared start, not from the previous answer, so slow answers do
    // not stretch the pace: a late writer sends at once until it has caught up. All writers share
    // the same slots, so orders come in bursts.
    pace.expires_at(start + i * period);
    co_await pace.async_wait(asio::use_awaitable);
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/collections/orders/records",
                                           11};
    req.set(bhttp::field::host, "127.0.0.1");
    req.set(bhttp::field::content_type, "application/json");
    if (!token.empty()) req.set(bhttp::field::authorization, token);
    // Numbers stay distinct across writers while each sends fewer than 10,000 orders: writer 3 at
    // i = 4 gives 30004.
    req.body() = nlohmann::json{{"order_number", "260315#" + std::to_string(w * 10000 + i)},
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

}  // namespace detail

// With these defaults each writer has 10 s / 100 ms = 100 slots, so 20 writers create 2,000
// orders, and 500 subscribers should receive 1,000,000 frames.
struct FanOut {
  int subscribers = 500;
  int writers = 20;
  std::chrono::milliseconds period{100};  // between one writer's orders
  std::chrono::seconds write_time{10};
  // The longest wait for late frames; fan_out goes on sooner once every connected subscriber has
  // its count.
  std::chrono::seconds settle_time{10};
  int client_threads = 4;
  // The subscribers' and writers' sign-in ("" for none), for a store whose rules ask for one.
  std::string token;
};

struct FanOutResult {
  int connected = 0, created = 0, errors = 0;
  double write_seconds = 0;
  // Both cover connected subscribers only.
  long long delivered = 0, missed = 0;
  double p50 = 0, p99 = 0, max = 0;  // commit to arrival, ms
};

// Subscribers and paced writers against the server at `ep`. `after_subscribing` runs once the
// subscribers are in (or gave up); `commit_times` answers the commit instant of each created
// order by id once the writes are over.
template <class AfterSubscribing, class CommitTimes>
FanOutResult fan_out(boost::asio::ip::tcp::endpoint ep, const FanOut& load,
                     AfterSubscribing after_subscribing, CommitTimes commit_times) {
  namespace asio = boost::asio;
  using Clock = std::chrono::steady_clock;
  asio::io_context io;
  // Keeps `io.run()` from returning in the threads before the first coroutine is spawned.
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < load.client_threads; ++i) threads.emplace_back([&] { io.run(); });

  // Sized once and never grown: the coroutines hold references to the elements, and the atomics
  // make them impossible to move.
  std::vector<Subscriber> subs(load.subscribers);
  std::atomic<int> ready{0};
  for (auto& sub : subs)
    asio::co_spawn(io, detail::subscriber(ep, load.token, sub, ready), asio::detached);
  // Waits at most 300 x 100 ms = 30 s, then goes on with those that are in; `connected` in the
  // result shows the shortfall.
  for (int i = 0; i < 300 && ready < load.subscribers; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  after_subscribing();

  std::atomic<int> created{0}, errors{0};
  // The short lead lets the writers connect before their first slot falls due.
  auto start = Clock::now() + std::chrono::milliseconds(100);
  std::vector<std::future<void>> writers;
  for (int w = 0; w < load.writers; ++w)
    writers.push_back(asio::co_spawn(
        io, detail::writer(ep, load.token, w, start, load.period, load.write_time, created, errors),
        asio::use_future));
  for (auto& f : writers) f.get();
  FanOutResult out;
  out.write_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  auto all_in = [&] {
    // `created` is final here, since every writer has finished. Subscribers that never got in are
    // skipped, or the wait would always run to its end.
    for (const auto& s : subs)
      if (s.connected && s.count < created) return false;
    return true;
  };
  auto settle_end = Clock::now() + load.settle_time;
  while (!all_in() && Clock::now() < settle_end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Called only after the settling wait, because the callback may stop the server, as
  // realtime_bench does, and that would cut off frames still on their way.
  std::unordered_map<std::string, long long> committed = commit_times();
  work.reset();
  // Drops the reads still pending on open streams; without it the joins could wait forever.
  io.stop();
  for (auto& t : threads) t.join();

  std::vector<double> ms;
  for (const auto& s : subs) {
    if (!s.connected) continue;
    // One sample per delivery, pooled over all subscribers: 2,500,000 ns between commit and
    // arrival gives 2.5 ms. A frame whose id has no commit time adds no sample but still counts as
    // delivered.
    for (const auto& [id, t] : s.got)
      if (auto it = committed.find(id); it != committed.end()) ms.push_back((t - it->second) / 1e6);
    out.delivered += static_cast<long long>(s.got.size());
    // With 2,000 created, 1,990 received means 10 missed; receiving more than were created counts
    // as 0, so one subscriber's surplus cannot hide another's loss.
    out.missed += std::max<long long>(0, created - static_cast<long long>(s.got.size()));
  }
  out.connected = ready;
  out.created = created;
  out.errors = errors;
  out.p50 = percentile(ms, 0.50);
  out.p99 = percentile(ms, 0.99);
  out.max = percentile(ms, 1);
  return out;
}

}  // namespace qz::bench
