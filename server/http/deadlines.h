// Time limits of the connections one I/O thread serves. A connection states when its current
// read or write must be done; a sweep once a tick closes the sockets past their limit, which
// ends the operation waiting on them. Setting a limit costs a clock read, not a timer: a
// per-operation timer took two timer updates and two extra handlers on every request.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <unordered_set>

namespace qz::http {

class Deadlines {
 public:
  using Clock = std::chrono::steady_clock;

  // One connection's limit; registered while it lives. Used on its I/O thread only.
  class Entry {
   public:
    Entry(Deadlines& owner, boost::asio::ip::tcp::socket& socket);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    void expires_after(Clock::duration d) { at_ = Clock::now() + d; }
    void expires_never() { at_ = Clock::time_point::max(); }

   private:
    friend class Deadlines;
    // Shared: a connection's frame may be destroyed with its loop, after the sweep.
    std::shared_ptr<std::unordered_set<Entry*>> entries_;
    boost::asio::ip::tcp::socket& socket_;
    Clock::time_point at_ = Clock::time_point::max();
    bool timed_out_ = false;
  };

  Deadlines(boost::asio::io_context& io, Clock::duration tick);
  // Starts the sweep on the I/O thread; it runs until the loop stops.
  void start();

 private:
  void sweep();

  boost::asio::steady_timer timer_;
  Clock::duration tick_;
  std::shared_ptr<std::unordered_set<Entry*>> entries_ =
      std::make_shared<std::unordered_set<Entry*>>();
};

}  // namespace qz::http
