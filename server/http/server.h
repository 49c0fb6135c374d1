// The HTTP/1.1 server: keep-alive connections on one I/O thread, handlers on a bounded pool.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "server/http/router.h"

namespace qz::http {

struct Limits {
  std::size_t max_body = 64 * 1024 * 1024;  // uploads
  std::size_t max_header = 64 * 1024;
  std::chrono::seconds idle{75};
  std::chrono::seconds io{60};
  std::chrono::milliseconds drain{2000};
  std::chrono::seconds keep_alive{25};  // event streams
  unsigned workers = 0;                 // 0 = twice the processors, at least 8
};

class Server {
 public:
  Server(const Router& router, Limits limits = {});
  ~Server();

  // Binds with SO_REUSEADDR; throws std::system_error when the address is taken.
  unsigned short listen(const std::string& host, unsigned short port);
  // Serves until stop(), which ends the event streams and drains in-flight requests (from their
  // head on: a half-sent upload is finished) for at most `limits.drain`.
  void run();
  // Safe from any thread and from a signal handler's strand.
  void stop();
  boost::asio::thread_pool& pool() { return pool_; }
  // Asked before each request is dispatched; an answer it gives is sent instead (the read-only
  // switch of a review). Set before run().
  using Gate = std::function<std::optional<Response>(const Request&)>;
  void set_gate(Gate gate) { gate_ = std::move(gate); }

 private:
  boost::asio::awaitable<void> accept_loop();
  void drain_until(std::chrono::steady_clock::time_point deadline);
  boost::asio::awaitable<void> session(boost::asio::ip::tcp::socket socket);
  boost::asio::awaitable<void> serve_stream(boost::beast::tcp_stream& stream, Response& res,
                                            unsigned version);

  const Router& router_;
  Limits limits_;
  boost::asio::io_context io_;
  boost::asio::thread_pool pool_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer drain_timer_;
  Gate gate_;
  std::atomic<int> in_flight_{0};
  // Keep-alive timers of the open event streams (I/O thread only); cancelled when stopping.
  std::unordered_set<boost::asio::steady_timer*> streams_;
  std::atomic<bool> stopping_{false};
};

// Shared by handlers: CORS and security headers added to every answer.
void add_common_headers(Response& r, const Request& req);

}  // namespace qz::http
