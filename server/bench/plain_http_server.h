// The floor of the data server's request path: the plainest keep-alive HTTP/1.1 server Beast
// gives, one io_context per thread as the data server has, answering every request with the
// health answer's bytes. What our server costs beyond it is routing, headers and its own work.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <thread>
#include <vector>

namespace qz::bench {

class PlainHttpServer {
 public:
  explicit PlainHttpServer(unsigned threads) : ios_(threads) {
    for (auto& io : ios_) io = std::make_unique<boost::asio::io_context>(1);
  }
  ~PlainHttpServer() { stop(); }

  // Listens on 127.0.0.1 at a free port and serves on its threads; answers the port.
  unsigned short start() {
    using boost::asio::ip::tcp;
    acceptor_ = std::make_unique<tcp::acceptor>(*ios_[0], tcp::endpoint(tcp::v4(), 0));
    boost::asio::co_spawn(*ios_[0], accept(), boost::asio::detached);
    for (auto& io : ios_) threads_.emplace_back([&io] { io->run(); });
    return acceptor_->local_endpoint().port();
  }

  void stop() {
    for (auto& io : ios_) io->stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 private:
  boost::asio::awaitable<void> accept() {
    std::size_t next = 0;
    for (;;) {
      auto& io = *ios_[next++ % ios_.size()];
      boost::asio::ip::tcp::socket socket(io);
      co_await acceptor_->async_accept(socket, boost::asio::use_awaitable);
      boost::asio::co_spawn(io, serve(std::move(socket)), boost::asio::detached);
    }
  }

  static boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket) {
    namespace http = boost::beast::http;
    boost::beast::flat_buffer buffer;
    try {
      for (;;) {
        http::request<http::string_body> req;
        co_await http::async_read(socket, buffer, req, boost::asio::use_awaitable);
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "application/json");
        res.body() = R"({"message":"API is healthy.","code":200,"data":{}})";
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
        co_await http::async_write(socket, res, boost::asio::use_awaitable);
        if (!res.keep_alive()) break;
      }
    } catch (const boost::system::system_error&) {
    }
  }

  std::vector<std::unique_ptr<boost::asio::io_context>> ios_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  std::vector<std::thread> threads_;
};

}  // namespace qz::bench
