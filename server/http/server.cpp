/*
 * Accepts connections on the first loop, spreads them over the I/O loops and runs one session
 * coroutine per connection. A session parses a request, asks the gate, finds the route, runs the
 * handler inline or on the pool, adds the common headers and writes the answer, or hands the
 * socket to serve_stream for the rest of its life. The threads share the in-flight count, the
 * stream map and the stopping flag, which stop() and drain_until() use to end the loops. listen()
 * must come before run(), because run() starts accepting at once.
 */
#include "server/http/server.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <thread>

#include "server/core/log.h"

namespace qz::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;

namespace {

// Counts a request for as long as the object lives, so leaving the session early still lowers the
// count that drain_until() waits on. It cannot be copied, since a copy would decrement without
// having incremented.
struct InFlight {
  explicit InFlight(std::atomic<int>& n) : count(n) { ++count; }
  ~InFlight() { --count; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  std::atomic<int>& count;
};

// Room for a browser's request head in one read (beast reads what the buffer can take).
constexpr std::size_t kRequestBuffer = 4096;
// How often each I/O thread checks its connections' time limits.
constexpr std::chrono::seconds kDeadlineTick{1};

unsigned worker_count(unsigned wanted) {
  if (wanted) return wanted;
  // hardware_concurrency() may return 0, hence the inner max. Two processors give max(8, 4) = 8
  // workers, sixteen give 32.
  return std::max(8u, 2 * std::max(1u, std::thread::hardware_concurrency()));
}

// Copies what the handlers need out of the parsed message, so the result does not depend on the
// parser.
Request to_request(const bhttp::request<bhttp::string_body>& in, const tcp::endpoint& peer) {
  Request r;
  r.method = std::string(in.method_string());
  std::string target(in.target());
  auto q = target.find('?');
  // Without a "?", `q` is npos and substr takes the whole target.
  r.path = target.substr(0, q);
  if (q != std::string::npos) r.query = parse_query(std::string_view(target).substr(q + 1));
  for (const auto& h : in) {
    std::string name(h.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Names are lowered first, so a header repeated in another case lands on the same key, and the
    // last value stays.
    r.headers[name] = std::string(h.value());
  }
  r.body = in.body();
  auto addr = peer.address();
  if (addr.is_v6() && addr.to_v6().is_v4_mapped())
    addr = asio::ip::make_address_v4(asio::ip::v4_mapped, addr.to_v6());
  r.client_ip = addr.to_string();
  r.from_loopback = addr.is_loopback();
  return r;
}

Response preflight(const Request& req) {
  Response r = Response::no_content();
  r.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, PUT, PATCH, POST, DELETE");
  std::string asked = req.header("access-control-request-headers");
  r.headers.emplace_back("Access-Control-Allow-Headers",
                         asked.empty() ? "Authorization, Content-Type" : asked);
  r.headers.emplace_back("Access-Control-Max-Age", "86400");
  if (req.header("access-control-request-private-network") == "true")
    r.headers.emplace_back("Access-Control-Allow-Private-Network", "true");
  return r;
}

}  // namespace

void add_common_headers(Response& r, const Request& req) {
  std::string origin = req.header("origin");
  r.headers.emplace_back("Access-Control-Allow-Origin", origin.empty() ? "*" : origin);
  // The answer now depends on the request's origin, so caches must keep one copy per origin.
  if (!origin.empty()) r.headers.emplace_back("Vary", "Origin");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

unsigned io_thread_count(unsigned wanted) {
  if (wanted) return wanted;
  return std::max(1u, std::thread::hardware_concurrency());
}

// The loops are built first because the deadlines, the acceptor and the drain timer are bound to
// them. Members are destroyed in reverse order, so the loops, with any connection frames still
// suspended in them, go after the Deadlines objects. The router is held by reference and must
// outlive the server.
Server::Server(const Router& router, Limits limits)
    : router_(router),
      limits_(limits),
      ios_([&] {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (unsigned i = 0; i < io_thread_count(limits.io_threads); ++i)
          out.push_back(std::make_unique<asio::io_context>(1));
        return out;
      }()),
      deadlines_([&] {
        std::vector<std::unique_ptr<Deadlines>> out;
        for (auto& io : ios_) out.push_back(std::make_unique<Deadlines>(*io, kDeadlineTick));
        return out;
      }()),
      pool_(worker_count(limits.workers)),
      acceptor_(*ios_[0]),
      drain_timer_(*ios_[0]) {}

// The pool's threads are joined before any member is destroyed, since a running handler may still
// use the server.
Server::~Server() {
  pool_.stop();
  pool_.join();
}

unsigned short Server::listen(const std::string& host, unsigned short port) {
  tcp::endpoint ep(asio::ip::make_address(host.empty() ? "0.0.0.0" : host), port);
  acceptor_.open(ep.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(ep);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // With port 0 the system picks a free port, so the bound port is read back from the socket.
  return acceptor_.local_endpoint().port();
}

// Blocks the calling thread, which serves the first loop itself, and returns once stop_all() has
// ended the loops and the other threads are joined.
void Server::run() {
  // Each loop runs until stop_all(), also while it serves no connection.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (auto& io : ios_) guards.push_back(asio::make_work_guard(*io));
  // Before the loops run, so each sweep starts on its own thread's loop.
  for (auto& d : deadlines_) d->start();
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < ios_.size(); ++i)
    threads.emplace_back([io = ios_[i].get()] { io->run(); });
  asio::co_spawn(*ios_[0], accept_loop(), asio::detached);
  ios_[0]->run();
  for (auto& t : threads) t.join();
}

void Server::stop_all() {
  for (auto& io : ios_) io->stop();
}

void Server::stop() {
  // The acceptor and the drain timer belong to the first loop, so the work is posted there instead
  // of being done on the caller's thread.
  asio::post(*ios_[0], [this] {
    // A second stop() finds the flag already set and does not start another drain.
    if (stopping_.exchange(true)) return;
    boost::system::error_code ec;
    acceptor_.close(ec);
    // Event streams end at once (their loops see `stopping_` when woken).
    {
      // Sessions on other threads add and remove their streams under this lock. Each cancel is
      // posted to the stream's own executor because a timer must not be used from two threads at
      // once.
      std::lock_guard lock(streams_mutex_);
      for (auto& [key, open] : streams_)
        asio::post(open.executor, [weak = open.timer] {
          if (auto t = weak.lock()) t->cancel();
        });
    }
    // Let in-flight requests finish, for at most the drain time, then end the loops.
    drain_until(std::chrono::steady_clock::now() + limits_.drain);
  });
}

// Polls every 20 ms until no request or stream is left, or the deadline passes. With a drain of
// 2000 ms that is at most about 100 rounds before the loops are stopped regardless.
void Server::drain_until(std::chrono::steady_clock::time_point deadline) {
  bool idle = false;
  {
    std::lock_guard lock(streams_mutex_);
    idle = in_flight_ == 0 && streams_.empty();
  }
  if (idle || std::chrono::steady_clock::now() >= deadline) {
    stop_all();
    return;
  }
  drain_timer_.expires_after(std::chrono::milliseconds(20));
  drain_timer_.async_wait([this, deadline](boost::system::error_code) { drain_until(deadline); });
}

asio::awaitable<void> Server::accept_loop() {
  for (;;) {
    // Connections go round the I/O threads; each stays on its thread to the end.
    std::size_t at = next_io_++ % ios_.size();
    auto& io = *ios_[at];
    // Passing `io` binds the new socket to the chosen loop, although the accept itself runs on the
    // first one.
    auto [ec, socket] = co_await acceptor_.async_accept(io, asio::as_tuple(asio::use_awaitable));
    if (ec) {
      // stop() closes the acceptor, which completes the pending accept with an error and ends this
      // loop.
      if (stopping_ || ec == asio::error::operation_aborted) co_return;
      continue;
    }
    boost::system::error_code nd;
    socket.set_option(tcp::no_delay(true), nd);
    asio::co_spawn(io, session(std::move(socket), *deadlines_[at]), asio::detached);
  }
}

// Turns a handler's exceptions into answers. An ApiError keeps its own status and body; other
// standard exceptions are logged and the client gets a general 500. The route and the request are
// held by reference, which works because the session stays suspended until this finishes.
asio::awaitable<Response> Server::dispatch(const Route& route, Request& req) {
  try {
    co_return co_await route.handler(req);
  } catch (const ApiError& e) {
    co_return Response::error(e);
  } catch (const std::exception& e) {
    log::error(std::string("request failed: ") + e.what());
    co_return Response::error(ApiError(500, "Something went wrong while processing your request."));
  }
}

// Writes the head by hand and then alternates between taking frames and waiting on a timer, which
// wake and stop() cancel to resume the loop early. The time limit is set around writes only, since
// a quiet stream is not a stalled client.
asio::awaitable<void> Server::serve_stream(tcp::socket& socket, Deadlines::Entry& limit,
                                           Response& res, unsigned version) {
  std::string head = version == 10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
  head +=
      "Content-Type: text/event-stream\r\nCache-Control: no-store\r\n"
      "Connection: close\r\nX-Accel-Buffering: no\r\n";
  for (const auto& [k, v] : res.headers) head += k + ": " + v + "\r\n";
  head += "\r\n";
  auto ex = co_await asio::this_coro::executor;
  auto timer = std::make_shared<asio::steady_timer>(ex);
  std::weak_ptr<asio::steady_timer> weak = timer;
  {
    // Registered before the loop first tests `stopping_`: stop() sets the flag before it takes
    // this lock, so it either finds the stream here or the loop sees the flag.
    std::lock_guard lock(streams_mutex_);
    streams_[timer.get()] = {weak, ex};
  }
  // wake may be called from any thread, so it posts the cancel to the timer's executor. The weak
  // pointer turns a wake after the stream has ended into a no-op.
  res.stream->attach([ex, weak] {
    asio::post(ex, [weak] {
      if (auto t = weak.lock()) t->cancel();
    });
  });
  limit.expires_after(limits_.io);
  auto [hec, hn] =
      co_await asio::async_write(socket, asio::buffer(head), asio::as_tuple(asio::use_awaitable));
  (void)hn;
  limit.expires_never();
  // If the head could not be sent, the loop is skipped, but the stream is still unregistered and
  // detached below.
  bool closed = hec.failed();
  while (!closed && !stopping_) {
    // Frames queued while a write was under way are taken before waiting again, so no wake-up
    // is lost: the cancel posted by `wake` only runs while this coroutine is suspended.
    std::string out;
    // Frames handed over together with `closed` are still written before the loop ends.
    for (auto& frame : res.stream->take(closed)) out += frame;
    if (out.empty() && !closed) {
      timer->expires_after(limits_.keep_alive);
      auto [wec] = co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
      if (wec) continue;  // woken
      // A line starting with a colon is a comment in the event stream format, so clients ignore
      // it.
      out = ":\n\n";
    }
    if (out.empty()) break;
    limit.expires_after(limits_.io);
    auto [ec, n] =
        co_await asio::async_write(socket, asio::buffer(out), asio::as_tuple(asio::use_awaitable));
    (void)n;
    limit.expires_never();
    if (ec) break;
  }
  {
    std::lock_guard lock(streams_mutex_);
    streams_.erase(timer.get());
  }
  res.stream->detach();
}

// Serves one connection, request after request, until the client or the server ends it. An event
// stream takes the connection over for good.
asio::awaitable<void> Server::session(tcp::socket socket, Deadlines& deadlines) {
  boost::system::error_code peer_ec;
  tcp::endpoint peer = socket.remote_endpoint(peer_ec);
  // Declared after the socket it refers to, so it leaves the sweep's set before the socket is
  // destroyed.
  Deadlines::Entry limit(deadlines, socket);
  // Outlives the single request: bytes read past the end of one request are the start of the next.
  beast::flat_buffer buffer;
  buffer.reserve(kRequestBuffer);
  for (;;) {
    // A parser handles one message, so each request gets a new one.
    bhttp::request_parser<bhttp::string_body> parser;
    parser.body_limit(limits_.max_body);
    parser.header_limit(static_cast<std::uint32_t>(limits_.max_header));
    // Covers both the wait for a request and the reading of its head, so a head sent in small
    // pieces does not extend the limit.
    limit.expires_after(limits_.idle);
    auto [hec, head] = co_await bhttp::async_read_header(socket, buffer, parser,
                                                         asio::as_tuple(asio::use_awaitable));
    (void)head;
    // From its head on, a request is in flight: stopping waits for its body and its answer.
    std::optional<InFlight> counted;
    boost::system::error_code rec = hec;
    if (!rec) {
      counted.emplace(in_flight_);
      // A request without a body is whole with its head: no second read to start.
      if (!parser.is_done()) {
        limit.expires_after(limits_.io);
        auto [bec, read] =
            co_await bhttp::async_read(socket, buffer, parser, asio::as_tuple(asio::use_awaitable));
        (void)read;
        rec = bec;
      }
    }
    // The handler's time is not the client's.
    limit.expires_never();
    // Only an oversized request is answered. Other read errors, such as a closed peer or a socket
    // closed by the sweep, just end the session.
    if (rec) {
      if (rec == bhttp::error::body_limit || rec == bhttp::error::header_limit) {
        bhttp::response<bhttp::string_body> res{bhttp::status::payload_too_large, 11};
        res.set(bhttp::field::content_type, "application/json");
        // No Request has been built at this point, so add_common_headers() cannot be used and the
        // header is set directly.
        res.set(bhttp::field::access_control_allow_origin, "*");
        res.body() = R"({"status":413,"message":"Request entity too large.","data":{}})";
        res.prepare_payload();
        res.keep_alive(false);
        limit.expires_after(limits_.io);
        co_await bhttp::async_write(socket, res, asio::as_tuple(asio::use_awaitable));
      }
      break;
    }
    auto& in = parser.get();
    bool keep_alive = in.keep_alive();
    unsigned version = in.version();
    Request req = to_request(in, peer);

    Response res;
    auto started = std::chrono::steady_clock::now();
    // The gate sees preflights too, but its refusal does not apply to them: OPTIONS is tested
    // first, so a browser can still go on to read the real refusal.
    std::optional<Response> refused = gate_ ? gate_(req) : std::nullopt;
    if (req.method == "OPTIONS") {
      res = preflight(req);
    } else if (refused) {
      res = std::move(*refused);
    } else if (const Route* route = router_.match(req)) {
      if (route->runs == Runs::Inline)
        res = co_await dispatch(*route, req);
      else
        res = co_await asio::co_spawn(pool_, dispatch(*route, req), asio::use_awaitable);
    } else {
      res = Response::error(not_found());
    }
    add_common_headers(res, req);
    if (res.stream) {
      // Streams are not in-flight requests: stopping the server ends them.
      counted.reset();
      co_await serve_stream(socket, limit, res, version);
      break;
    }
    if (log::debug_enabled()) {
      auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - started)
                    .count();
      // The path only: query strings may carry filters with personal data.
      log::debug(req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                 std::to_string(us) + "us");
    }

    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(res.status), version};
    if (!res.content_type.empty()) out.set(bhttp::field::content_type, res.content_type);
    // set() replaces an earlier field of the same name, so the common headers, appended last, win
    // over a handler's own.
    for (const auto& [k, v] : res.headers) out.set(k, v);
    out.body() = std::move(res.body);
    out.prepare_payload();
    // Tells the client about the close when the server is stopping, even if it asked to keep the
    // connection.
    out.keep_alive(keep_alive && !stopping_);
    limit.expires_after(limits_.io);
    auto [wec, written] =
        co_await bhttp::async_write(socket, out, asio::as_tuple(asio::use_awaitable));
    (void)written;
    // Released after the write, so a drain also waits for the answer to be sent.
    counted.reset();
    if (wec || !keep_alive || stopping_) break;
  }
  boost::system::error_code ec;
  socket.shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace qz::http
