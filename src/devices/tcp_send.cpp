/*
 * Sends a block of bytes to a host and port over TCP and answers an error text on failure. A call
 * resolves the name, connects, sets a send time limit and then sends until the kernel has taken
 * every byte. Connecting has two forms: with a positive time-out only the first address is tried,
 * against a deadline; otherwise the addresses are tried in turn with blocking connects until one
 * succeeds. Sockets and address lists are held by owning types, so early returns release them.
 */
#include "src/devices/tcp_send.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>

#include "src/core/unique_fd.h"
#include "src/devices/os_error.h"

namespace quenzo::devices {
namespace {

constexpr int kSendTimeoutSeconds = 5;
// A larger job is sent in several passes of at most this many bytes.
constexpr std::size_t kMaxChunk = 2'147'483'647;

// unique_ptr skips its deleter for a null pointer, so freeaddrinfo is not called after a failed
// look-up.
struct AddrInfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

struct Resolved {
  AddrList list;
  std::string error;  // the resolver's text when the look-up failed
};

Resolved resolve(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  const auto port_text = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), port_text.c_str(), &hints, &list);
  if (rc != 0) {
    // EAI_SYSTEM means the cause is in errno; gai_strerror would give only a general text for it.
    return {nullptr, rc == EAI_SYSTEM ? last_os_error_text() : std::string(::gai_strerror(rc))};
  }
  return {AddrList(list), {}};
}

struct Connected {
  std::optional<UniqueFd> socket;
  std::string error;
};

Connected connect_blocking(const addrinfo& address) {
  UniqueFd socket(
      ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
  if (socket.get() < 0) return {std::nullopt, last_os_error_text()};
  while (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINTR) return {std::nullopt, last_os_error_text()};
  }
  return {std::move(socket), {}};
}

Connected connect_within(const addrinfo& address, std::uint64_t timeout_ms) {
  UniqueFd socket(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                           address.ai_protocol));
  if (socket.get() < 0) return {std::nullopt, last_os_error_text()};
  if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
    // EINPROGRESS is the usual start of a non-blocking connect; poll then reports when the attempt
    // has ended, either way.
    if (errno != EINPROGRESS) return {std::nullopt, last_os_error_text()};
    // poll takes an int, so the limit is capped at INT_MAX ms. The deadline is fixed once, so an
    // interrupted poll resumes with the time left rather than the full time-out.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::min<std::uint64_t>(timeout_ms, INT_MAX));
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return {std::nullopt, "connection timed out"};
      pollfd waiting{socket.get(), POLLOUT, 0};
      const int ready = ::poll(&waiting, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return {std::nullopt, last_os_error_text()};
      if (ready == 0) return {std::nullopt, "connection timed out"};
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // POLLOUT also comes when the connect has failed; SO_ERROR holds the real outcome, for example
    // ECONNREFUSED, and 0 means connected.
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
      return {std::nullopt, last_os_error_text()};
    }
    if (error != 0) return {std::nullopt, os_error_text(error)};
  }
  // The send time-out below only applies to a blocking socket.
  const int flags = ::fcntl(socket.get(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return {std::nullopt, last_os_error_text()};
  }
  return {std::move(socket), {}};
}

Connected connect_to(const std::string& host, std::uint16_t port,
                     std::optional<std::uint64_t> timeout_ms) {
  const auto failed = [&](const std::string& error) {
    return Connected{std::nullopt,
                     fmt::format("TCP connect to {}:{} failed: {}", host, port, error)};
  };
  // The look-up runs before a deadline exists, so timeout_ms limits the connect alone.
  auto resolved = resolve(host, port);
  // A time-out of 0 is treated like none.
  if (timeout_ms && *timeout_ms > 0) {
    if (!resolved.list && !resolved.error.empty()) {
      return {std::nullopt, fmt::format("Resolve {}:{} failed: {}", host, port, resolved.error)};
    }
    if (!resolved.list) {
      return {std::nullopt, fmt::format("Resolve {}:{} returned no address", host, port)};
    }
    auto connected = connect_within(*resolved.list, *timeout_ms);
    return connected.socket ? std::move(connected) : failed(connected.error);
  }
  if (!resolved.list) {
    return failed(resolved.error.empty() ? "could not resolve to any addresses" : resolved.error);
  }
  // Each failure overwrites this, so with three unreachable addresses the answer gives the third
  // one's error.
  std::string last_error = "could not resolve to any addresses";
  for (const addrinfo* address = resolved.list.get(); address; address = address->ai_next) {
    auto connected = connect_blocking(*address);
    if (connected.socket) return connected;
    last_error = connected.error;
  }
  return failed(last_error);
}

}  // namespace

std::optional<std::string> send_tcp_bytes(const std::string& host, std::uint16_t port,
                                          std::string_view bytes,
                                          std::optional<std::uint64_t> timeout_ms) {
  auto connected = connect_to(host, port, timeout_ms);
  if (!connected.socket) return connected.error;
  const int fd = connected.socket->get();

  // Set after connecting, so it limits each send and not the connect. When it runs out with
  // nothing taken, send fails with EAGAIN and the write error below is returned.
  const timeval send_timeout{kSendTimeoutSeconds, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout) != 0) {
    return last_os_error_text();
  }
  std::size_t offset = 0;
  // Empty bytes skip the loop: the call connects, sends nothing and reports success.
  while (offset < bytes.size()) {
    const std::size_t chunk = std::min(bytes.size() - offset, kMaxChunk);
    // MSG_NOSIGNAL: a printer that drops the connection is an error answer, not a SIGPIPE.
    const ssize_t sent = ::send(fd, bytes.data() + offset, chunk, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // The count tells the pages whether the printer may have printed part of the job.
    if (sent < 0) {
      // If 40 of 100 bytes were taken before the failure, the text ends "(after 40 of 100 bytes)".
      // Taken means queued by the kernel, so the printer may have received fewer.
      return fmt::format("TCP write to {}:{} failed: {} (after {} of {} bytes)", host, port,
                         last_os_error_text(), offset, bytes.size());
    }
    if (sent == 0) {
      return fmt::format(
          "TCP write to {}:{} failed: failed to write whole buffer (after {} of {} bytes)", host,
          port, offset, bytes.size());
    }
    offset += static_cast<std::size_t>(sent);
  }
  return std::nullopt;
}

}  // namespace quenzo::devices
