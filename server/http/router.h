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

// Where a handler runs: on the I/O thread that parsed its request, or, for work that holds a
// thread for long (password hashing, archives, blocking waits), on the server's pool.
enum class Runs { Inline, OnPool };

struct Route {
  std::string method;
  std::vector<std::string> segments;
  Handler handler;
  Runs runs = Runs::Inline;
};

class Router {
 public:
  void add(std::string method, std::string pattern, Handler handler, Runs runs = Runs::Inline);
  // Fills `request.params`; null when no route matches.
  const Route* match(Request& request) const;

 private:
  std::vector<Route> routes_;
};

std::vector<std::string> split_path(std::string_view path);

}  // namespace qz::http
