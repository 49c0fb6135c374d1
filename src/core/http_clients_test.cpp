/*
 * Tests the client against a real socket on the loopback address. LoopbackServer takes one
 * connection on its own thread, records the request and then either sends a fixed response or
 * stays silent until the client hangs up. The silent form is what lets the time-out and the stop
 * request be seen. Tests that send create the server before the client, so the client is destroyed
 * first and its connection can't keep the server's thread waiting.
 */
#include "src/core/http_clients.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

namespace quenzo {
namespace {

// One loopback listener that either answers every connection with a fixed response or keeps
// it open without a word.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string response) : response_(std::move(response)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname then reads it back for url().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char buffer[4096];
      std::string request;
      // Reads up to the blank line after the headers. Part of a request body may be missing from
      // received_, so checks should look only at the request line and headers.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      received_ = request;
      if (!response_.empty()) {
        (void)::write(client, response_.data(), response_.size());
      } else {
        // Silent: wait until the client gives up and closes.
        while (::read(client, buffer, sizeof buffer) > 0) {
        }
      }
      ::close(client);
    });
  }
  // The shutdown wakes a thread that still waits in accept because no client came; without it the
  // join could hang.
  ~LoopbackServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/health"; }
  const std::string& received() const { return received_; }

 private:
  std::string response_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string received_;
};

// When the build failed, the failure is recorded with its text first, and std::get then throws,
// which ends the test.
HttpClient client_or_fail(std::variant<HttpClient, std::string> built) {
  if (auto* error = std::get_if<std::string>(&built)) ADD_FAILURE() << *error;
  return std::move(std::get<HttpClient>(built));
}

TEST(HttpClients, TimeoutsOfTheTwoBuilders) {
  EXPECT_EQ(client_or_fail(build_http_client()).timeout(), std::chrono::seconds(15));
  EXPECT_EQ(client_or_fail(build_http_client_with_timeout(60)).timeout(), std::chrono::seconds(60));
}

TEST(HttpClients, SendsAndReadsAResponse) {
  LoopbackServer server(
      "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n"
      "Content-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}");
  auto client = client_or_fail(build_http_client());
  HttpRequest request;
  request.method = "POST";
  request.url = server.url();
  // Two headers, so that the list is built from more than one entry; X-Api-Key is looked for in
  // the recorded request below.
  request.headers = {{"X-Api-Key", "k1"}, {"Content-Type", "application/json"}};
  request.body = "{\"a\":1}";
  auto sent = client.send(request);
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(sent)) << std::get<std::string>(sent);
  const auto& response = std::get<HttpResponse>(sent);
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "{\"ok\":true}");
  // The status line isn't stored as a header, so Content-Type is the first entry.
  EXPECT_EQ(response.headers.front(),
            (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_TRUE(server.received().starts_with("POST /api/health HTTP/1.1\r\n"));
  EXPECT_NE(server.received().find("X-Api-Key: k1\r\n"), std::string::npos);
}

TEST(HttpClients, SilentServerEndsInTheClientsTimeout) {
  LoopbackServer server("");
  // One second keeps the test short; the default of 15 would work the same way.
  auto client = client_or_fail(build_http_client_with_timeout(1));
  auto sent = client.send({"GET", server.url(), {}, ""});
  ASSERT_TRUE(std::holds_alternative<std::string>(sent));
  // Only part of the text is compared, as the message is libcurl's own and holds more than these
  // words.
  EXPECT_NE(std::get<std::string>(sent).find("timed out"), std::string::npos)
      << std::get<std::string>(sent);
}

TEST(HttpClients, AStopRequestEndsASilentRequestAndRefusesTheNext) {
  LoopbackServer server("");
  auto client = client_or_fail(build_http_client());
  std::stop_source stop;
  // Set before send, which installs the progress callback only if its token can be stopped.
  client.cancel_on(stop.get_token());
  std::thread closer([&stop] {
    // The pause gives send time to get its request under way, so that the stop meets a running
    // transfer and not the check at the start of send.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  auto sent = client.send({"GET", server.url(), {}, ""});
  const auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the ASSERT, which may leave the test early; destroying a thread that is still
  // joinable would terminate the program.
  closer.join();
  ASSERT_TRUE(std::holds_alternative<std::string>(sent));
  EXPECT_EQ(std::get<std::string>(sent), kCancelledText);
  // Only a hang is caught here: the client's own limit is 15 s.
  EXPECT_LT(waited, std::chrono::seconds(5));
  // This one returns before libcurl is used at all. The server takes only one connection, so it
  // couldn't serve a second request anyway.
  sent = client.send({"GET", server.url(), {}, ""});
  EXPECT_EQ(std::get<std::string>(sent), kCancelledText);
}

TEST(HttpClients, ABodyPastTheLimitIsRefused) {
  const std::string body(5000, 'x');
  const std::string response =
      "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + body;
  // Both sides of the edge: 5000 bytes are one too many for 4999 and just fit 5000. The server is
  // built inside the loop because each one serves a single connection.
  for (const std::size_t limit : {std::size_t{4999}, std::size_t{5000}}) {
    LoopbackServer server(response);
    auto client = client_or_fail(build_http_client());
    client.limit_body(limit);
    auto sent = client.send({"GET", server.url(), {}, ""});
    // The refused case must give the limit's own message, not libcurl's write error.
    if (limit < body.size()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(sent));
      EXPECT_EQ(std::get<std::string>(sent), "answer larger than 4999 bytes");
    } else {
      ASSERT_TRUE(std::holds_alternative<HttpResponse>(sent)) << std::get<std::string>(sent);
      EXPECT_EQ(std::get<HttpResponse>(sent).body, body);
    }
  }
}

TEST(HttpClients, OnlyHttpAndHttpsAreSpoken) {
  auto client = client_or_fail(build_http_client());
  // Needs no server, since libcurl refuses a scheme outside the list given in send. Only the kind
  // of answer is checked, not its wording.
  auto sent = client.send({"GET", "file:///etc/hostname", {}, ""});
  ASSERT_TRUE(std::holds_alternative<std::string>(sent));
}

}  // namespace
}  // namespace quenzo
