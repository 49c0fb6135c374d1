// The route registry: handlers by method and path pattern ("/api/collections/{collection}").
// Later features and domain modules add their routes here before the server listens.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>
#include <vector>

#include "server/http/message.h"

namespace qz::http {

using Handler = std::function<boost::asio::awaitable<Response>(Request&)>;

class Router {
 public:
  void add(std::string method, std::string pattern, Handler handler);
  // Fills `request.params`; null when no route matches.
  const Handler* match(Request& request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> routes_;
};

std::vector<std::string> split_path(std::string_view path);

}  // namespace qz::http
