#pragma once
// Test support: a printer on 127.0.0.1 that accepts one connection per job and reads it to its
// end.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "src/testing/loopback_stub.h"

namespace quenzo::devices::testing {

class PrinterListener {
 public:
  std::uint16_t port() const { return socket_.port(); }

  // Empty when nothing connects within the wait.
  std::string read_job(int wait_ms = 15000) {
    pollfd waiting{socket_.fd(), POLLIN, 0};
    if (::poll(&waiting, 1, wait_ms) <= 0) return "";
    return quenzo::testing::read_one_connection(socket_.fd());
  }

 private:
  quenzo::testing::LoopbackListener socket_;
};

}  // namespace quenzo::devices::testing
