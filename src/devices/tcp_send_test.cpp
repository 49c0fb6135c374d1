#include "src/devices/tcp_send.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "src/testing/loopback_stub.h"

namespace quenzo::devices {
namespace {

using namespace std::chrono_literals;

class Listener {
 public:
  explicit Listener(int backlog = 16, int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~Listener() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

  // Accepts one connection and reads it to its end.
  std::string read_one() { return quenzo::testing::read_one_connection(fd_); }
  int accept_one() { return ::accept(fd_, nullptr, nullptr); }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

std::uint16_t closed_port() {
  Listener gone;
  return gone.port();  // closed again when gone leaves
}

TEST(TcpSend, ListenerReceivesExactlyTheBytes) {
  for (const auto timeout : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0},
                             std::optional<std::uint64_t>{3000}}) {
    Listener listener;
    std::string bytes = {'\x1b', '@', 'H', 'i', '\n', '\0', '\xff', '\x1d', 'V', '\x00'};
    auto received = std::async(std::launch::async, [&] { return listener.read_one(); });
    EXPECT_EQ(send_tcp_bytes("127.0.0.1", listener.port(), bytes, timeout), std::nullopt);
    EXPECT_EQ(received.get(), bytes);
  }
}

TEST(TcpSend, EmptyDataConnectsAndSucceeds) {
  Listener listener;
  auto received = std::async(std::launch::async, [&] { return listener.read_one(); });
  EXPECT_EQ(send_tcp_bytes("localhost", listener.port(), "", std::nullopt), std::nullopt);
  EXPECT_EQ(received.get(), "");
}

TEST(TcpSend, FailureTexts) {
  const auto port = closed_port();
  const auto refused = std::to_string(port);
  struct Case {
    std::string host;
    std::optional<std::uint64_t> timeout;
    std::string expected_prefix;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", 3000, "TCP connect to 127.0.0.1:" + refused + " failed: Connection refused"},
      {"127.0.0.1", std::nullopt,
       "TCP connect to 127.0.0.1:" + refused + " failed: Connection refused (os error 111)"},
      {"no-such-host.invalid", 3000, "Resolve no-such-host.invalid:" + refused + " failed: "},
      {"no-such-host.invalid", 0, "TCP connect to no-such-host.invalid:" + refused + " failed: "},
  };
  for (const auto& c : cases) {
    auto error = send_tcp_bytes(c.host, port, "x", c.timeout);
    ASSERT_TRUE(error) << c.host;
    EXPECT_TRUE(error->starts_with(c.expected_prefix)) << *error;
  }
}

// A listener with backlog 0 whose one queue place is taken and never accepted: the kernel drops
// further handshakes, as a printer that is switched off does.
TEST(TcpSend, BlackHoledConnectTimesOutWithinTheGivenTime) {
  Listener listener(0);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(listener.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, 200) == 0) break;  // this one hangs: the queue is full
  }
  const auto start = std::chrono::steady_clock::now();
  auto error = send_tcp_bytes("127.0.0.1", listener.port(), "x", 500);
  const auto took = std::chrono::steady_clock::now() - start;
  for (int fd : fillers) ::close(fd);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "TCP connect to 127.0.0.1:" + std::to_string(listener.port()) +
                        " failed: connection timed out");
  EXPECT_GE(took, 450ms);
  EXPECT_LT(took, 3s);
}

// A printer that takes the connection and then stops reading: the send gives up after its 5 s.
TEST(TcpSend, PeerThatNeverReadsFailsTheWrite) {
  Listener listener(16, 4096);
  auto peer = std::async(std::launch::async, [&] { return listener.accept_one(); });
  const std::string payload(32 * 1024 * 1024, 'x');
  const auto start = std::chrono::steady_clock::now();
  auto error = send_tcp_bytes("127.0.0.1", listener.port(), payload, 2000);
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(peer.get());
  ASSERT_TRUE(error);
  EXPECT_TRUE(
      error->starts_with("TCP write to 127.0.0.1:" + std::to_string(listener.port()) + " failed: "))
      << *error;
  EXPECT_GE(took, 4s);
}

// A printer that drops the connection mid-job is an error answer; the test process survives it
// (no SIGPIPE).
TEST(TcpSend, DroppedConnectionIsAnError) {
  Listener listener;
  auto peer = std::async(std::launch::async, [&] {
    const int fd = listener.accept_one();
    ::close(fd);
  });
  const std::string payload(16 * 1024 * 1024, 'x');
  auto error = send_tcp_bytes("127.0.0.1", listener.port(), payload, std::nullopt);
  peer.get();
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("TCP write to 127.0.0.1:")) << *error;
}

// A printer that takes part of a job and then drops the connection: the answer says how many
// bytes had gone, so the retry can be marked as a reprint.
TEST(TcpSend, DroppedConnectionTellsHowMuchWasSent) {
  Listener listener;
  constexpr std::size_t kTaken = 64 * 1024;
  auto peer = std::async(std::launch::async, [&] {
    const int fd = listener.accept_one();
    std::size_t got = 0;
    char buffer[4096];
    while (got < kTaken) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);  // unread bytes left: the peer resets the connection
    return got;
  });
  const std::string payload(16 * 1024 * 1024, 'x');
  auto error = send_tcp_bytes("127.0.0.1", listener.port(), payload, 2000);
  const auto taken = peer.get();
  ASSERT_TRUE(error);
  ASSERT_GE(taken, kTaken);
  const auto at = error->rfind(" (after ");
  ASSERT_NE(at, std::string::npos) << *error;
  const auto sent = std::stoull(error->substr(at + 8));
  EXPECT_GE(sent, taken) << *error;
  EXPECT_LT(sent, payload.size()) << *error;
  EXPECT_TRUE(error->ends_with(" of " + std::to_string(payload.size()) + " bytes)")) << *error;
}

}  // namespace
}  // namespace quenzo::devices
