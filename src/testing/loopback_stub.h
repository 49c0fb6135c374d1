#pragma once
// Loopback-only helpers for tests: a listener that accepts and never answers, and a one-shot
// HTTP server that answers every request with a canned response.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quenzo::testing {

// Accepts one connection on the listening socket `fd` and reads what it sends until it closes.
inline std::string read_one_connection(int fd) {
  const int peer = ::accept(fd, nullptr, nullptr);
  std::string got;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(peer, buffer, sizeof buffer)) > 0) got.append(buffer, n);
  ::close(peer);
  return got;
}

// Listens on 127.0.0.1 (port 0 = any free port) until destroyed.
class LoopbackListener {
 public:
  explicit LoopbackListener(std::uint16_t port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ =
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 64) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackListener() { close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool ok() const { return ok_; }
  std::uint16_t port() const { return port_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  std::uint16_t port_ = 0;
};

// Answers each connection with `response` (a whole HTTP/1.1 message), recording the requests.
class CannedHttpServer {
 public:
  explicit CannedHttpServer(std::string response, std::uint16_t port = 0)
      : CannedHttpServer([response](const std::string&) { return response; }, port) {}
  // Answers each request with what `respond` makes of it (the whole request, head and body).
  explicit CannedHttpServer(std::function<std::string(const std::string&)> respond,
                            std::uint16_t port = 0)
      : listener_(port), respond_(std::move(respond)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        const int client = ::accept(listener_.fd(), nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char buf[4096];
        // Read the head and as much body as Content-Length promises.
        for (;;) {
          const ssize_t n = ::recv(client, buf, sizeof buf, 0);
          if (n <= 0) break;
          request.append(buf, static_cast<std::size_t>(n));
          const auto head_end = request.find("\r\n\r\n");
          if (head_end == std::string::npos) continue;
          std::size_t length = 0;
          const auto cl = request.find("Content-Length: ");
          if (cl != std::string::npos && cl < head_end)
            length = std::stoul(request.substr(cl + 16));
          if (request.size() >= head_end + 4 + length) break;
        }
        requests_.push_back(request);
        const std::string response = respond_(request);
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(client);
      }
    });
  }
  ~CannedHttpServer() {
    stop_ = true;
    ::shutdown(listener_.fd(), SHUT_RDWR);
    listener_.close();
    thread_.join();
  }
  std::uint16_t port() const { return listener_.port(); }
  // Only read after the requests of interest have completed.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  LoopbackListener listener_;
  std::function<std::string(const std::string&)> respond_;
  std::vector<std::string> requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

inline std::string http_response(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace quenzo::testing
