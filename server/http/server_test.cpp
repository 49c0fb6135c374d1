#include "server/http/server.h"

#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace qz::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// Sends `request`, waits `pause`, sends `rest`, then reads until the server closes (or `wait`
// passes) and returns what came back.
std::string exchange(unsigned short port, const std::string& request,
                     std::chrono::milliseconds pause, const std::string& rest,
                     std::chrono::seconds wait) {
  asio::io_context io;
  tcp::socket sock(io);
  sock.connect({asio::ip::make_address("127.0.0.1"), port});
  timeval tv{static_cast<time_t>(wait.count()), 0};
  setsockopt(sock.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  asio::write(sock, asio::buffer(request));
  std::this_thread::sleep_for(pause);
  boost::system::error_code ec;
  if (!rest.empty()) asio::write(sock, asio::buffer(rest), ec);
  std::string got;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::recv(sock.native_handle(), chunk, sizeof chunk, 0);
    if (n <= 0) {
      if (n < 0) got += "<still open>";
      break;
    }
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(Server, ClosesStalledClientsButNotSlowHandlers) {
  Router router;
  router.add("GET", "/quick", [](Request&) -> asio::awaitable<Response> {
    co_return Response{200, "quick", "text/plain", {}, nullptr};
  });
  // Longer than both limits: the handler's own time must not count against the client.
  router.add(
      "GET", "/slow",
      [](Request&) -> asio::awaitable<Response> {
        std::this_thread::sleep_for(2500ms);
        co_return Response{200, "slow", "text/plain", {}, nullptr};
      },
      Runs::OnPool);
  Limits limits;
  limits.idle = 1s;
  limits.io = 1s;
  limits.io_threads = 2;
  Server server(router, limits);
  unsigned short port = server.listen("127.0.0.1", 0);
  std::thread serving([&] { server.run(); });

  struct Case {
    const char* name;
    std::string request, rest;
    std::chrono::milliseconds pause;
    std::string answered;  // empty: closed without an answer
  };
  const std::string head = "GET /quick HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<Case> cases = {
      {"head never finished", "GET /quick HTTP/1.1\r\nHo", "", 0ms, ""},
      {"body never finished", "POST /quick HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", "", 0ms, ""},
      // Answered, then idle on keep-alive: closed after the idle limit, not left open.
      {"idle after an answer", head, "", 0ms, "quick"},
      // Within the limit the second request is answered on the same connection.
      {"second request in time", head, head, 300ms, "quickquick"},
      {"slow handler", "GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "", 0ms,
       "slow"},
  };
  std::vector<std::future<std::string>> got;
  for (const auto& c : cases)
    got.push_back(std::async(std::launch::async,
                             [&] { return exchange(port, c.request, c.pause, c.rest, 6s); }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string text = got[i].get();
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(text.find("<still open>"), std::string::npos) << text;
    std::string bodies;
    for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos;
         at = text.find("\r\n\r\n", at + 4)) {
      std::size_t end = text.find("HTTP/1.1", at);
      bodies += text.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
    }
    EXPECT_EQ(bodies, cases[i].answered) << text;
  }
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace qz::http
