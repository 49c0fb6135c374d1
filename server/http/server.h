// The HTTP/1.1 server: keep-alive connections spread over one I/O thread per processor, each
// connection served start to end on its thread. Handlers run on the thread that parsed the
// request (reads use that thread's SQLite connection, writes go to the single writer, which
// resumes the answer on the same thread); routes registered as slow run on a bounded pool.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/http/deadlines.h"
#include "server/http/router.h"

namespace qz::http {

struct Limits {
  std::size_t max_body = 64 * 1024 * 1024;  // uploads
  std::size_t max_header = 64 * 1024;
  std::chrono::seconds idle{75};
  std::chrono::seconds io{60};
  std::chrono::milliseconds drain{2000};
  std::chrono::seconds keep_alive{25};  // event streams
  unsigned io_threads = 0;              // 0 = one per processor
  unsigned workers = 0;                 // slow routes; 0 = twice the processors, at least 8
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
  // switch of a review). Set before run(); called from every I/O thread.
  using Gate = std::function<std::optional<Response>(const Request&)>;
  void set_gate(Gate gate) { gate_ = std::move(gate); }

 private:
  boost::asio::awaitable<void> accept_loop();
  void drain_until(std::chrono::steady_clock::time_point deadline);
  boost::asio::awaitable<void> session(boost::asio::ip::tcp::socket socket, Deadlines& deadlines);
  boost::asio::awaitable<Response> dispatch(const Route& route, Request& req);
  boost::asio::awaitable<void> serve_stream(boost::asio::ip::tcp::socket& socket,
                                            Deadlines::Entry& limit, Response& res,
                                            unsigned version);
  void stop_all();

  const Router& router_;
  Limits limits_;
  // ios_[0] runs on the thread that called run() and owns the acceptor and the drain.
  std::vector<std::unique_ptr<boost::asio::io_context>> ios_;
  // One per loop, beside it: the time limits of the connections that loop serves.
  std::vector<std::unique_ptr<Deadlines>> deadlines_;
  std::atomic<std::size_t> next_io_{0};
  boost::asio::thread_pool pool_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer drain_timer_;
  Gate gate_;
  std::atomic<int> in_flight_{0};
  // Keep-alive timers of the open event streams, each cancelled on its own thread when stopping.
  struct OpenStream {
    std::weak_ptr<boost::asio::steady_timer> timer;
    boost::asio::any_io_executor executor;
  };
  std::mutex streams_mutex_;
  std::unordered_map<boost::asio::steady_timer*, OpenStream> streams_;
  std::atomic<bool> stopping_{false};
};

// Shared by handlers: CORS and security headers added to every answer.
void add_common_headers(Response& r, const Request& req);

}  // namespace qz::http
