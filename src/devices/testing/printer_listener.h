#pragma once
// Test support: a printer on 127.0.0.1 that accepts one connection per job and reads it to its
// end.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace quenzo::devices::testing {

class PrinterListener {
 public:
  PrinterListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~PrinterListener() { ::close(fd_); }
  PrinterListener(const PrinterListener&) = delete;
  PrinterListener& operator=(const PrinterListener&) = delete;
  std::uint16_t port() const { return port_; }

  // Empty when nothing connects within the wait.
  std::string read_job(int wait_ms = 15000) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, wait_ms) <= 0) return "";
    const int peer = ::accept(fd_, nullptr, nullptr);
    std::string got;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(peer, buffer, sizeof buffer)) > 0) got.append(buffer, n);
    ::close(peer);
    return got;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace quenzo::devices::testing
