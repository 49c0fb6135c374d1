// The floor of the data server's request path: the plainest keep-alive HTTP/1.1 server Beast
// gives, one io_context run by as many threads as the data server has, answering every request
// with the same bytes (the health answer's unless told), or with what a given function makes
// for it. What our server costs beyond it is routing, headers and its own work.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qz::bench {

class PlainHttpServer {
 public:
  explicit PlainHttpServer(
      unsigned threads, std::string body = R"({"message":"API is healthy.","code":200,"data":{}})")
      : threads_count_(threads), answer_([body = std::move(body)] { return body; }) {}
  PlainHttpServer(unsigned threads, std::function<std::string()> answer)
      : threads_count_(threads), answer_(std::move(answer)) {}
  ~PlainHttpServer() { stop(); }

  // Listens on 127.0.0.1 at a free port and serves on its threads; answers the port.
  unsigned short start() {
    using boost::asio::ip::tcp;
    acceptor_ = std::make_unique<tcp::acceptor>(io_, tcp::endpoint(tcp::v4(), 0));
    // The pending accept keeps the context's run() going on every thread.
    boost::asio::co_spawn(io_, accept(), boost::asio::detached);
    for (unsigned i = 0; i < threads_count_; ++i) threads_.emplace_back([this] { io_.run(); });
    return acceptor_->local_endpoint().port();
  }

  void stop() {
    io_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 private:
  boost::asio::awaitable<void> accept() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      co_await acceptor_->async_accept(socket, boost::asio::use_awaitable);
      boost::asio::co_spawn(io_, serve(std::move(socket), answer_), boost::asio::detached);
    }
  }

  static boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket,
                                            const std::function<std::string()>& answer) {
    namespace http = boost::beast::http;
    boost::beast::flat_buffer buffer;
    try {
      for (;;) {
        http::request<http::string_body> req;
        co_await http::async_read(socket, buffer, req, boost::asio::use_awaitable);
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "application/json");
        res.body() = answer();
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
        co_await http::async_write(socket, res, boost::asio::use_awaitable);
        if (!res.keep_alive()) break;
      }
    } catch (const boost::system::system_error&) {
    }
  }

  unsigned threads_count_;
  std::function<std::string()> answer_;
  boost::asio::io_context io_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  std::vector<std::thread> threads_;
};

}  // namespace qz::bench
