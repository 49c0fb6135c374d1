// Pieces every loopback benchmark of the data server uses: a setup write on the single writer
// and one blocking keep-alive HTTP connection.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>

#include "server/db/store.h"

namespace qz::bench {

// Runs `fn` as one write on the store's writer and waits for its commit.
inline void setup_write(db::Store& store, const std::function<void(db::WriteContext&)>& fn) {
  std::promise<bool> done;
  store.writer().submit({[&](db::WriteContext& ctx) {
                           fn(ctx);
                           return true;
                         },
                         [&](bool ok) { done.set_value(ok); }});
  if (!done.get_future().get()) throw std::runtime_error("bench setup write failed");
}

struct HttpConnection {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket sock{io};
  boost::beast::flat_buffer buf;

  boost::beast::http::response<boost::beast::http::string_body> send(boost::beast::http::verb verb,
                                                                     const std::string& target,
                                                                     const std::string& body,
                                                                     const std::string& token) {
    namespace bhttp = boost::beast::http;
    bhttp::request<bhttp::string_body> req{verb, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    if (!token.empty()) req.set(bhttp::field::authorization, token);
    if (!body.empty()) {
      req.set(bhttp::field::content_type, "application/json");
      req.body() = body;
    }
    req.prepare_payload();
    bhttp::write(sock, req);
    bhttp::response<bhttp::string_body> res;
    bhttp::read(sock, buf, res);
    return res;
  }
};

}  // namespace qz::bench
