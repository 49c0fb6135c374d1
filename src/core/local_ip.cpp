/*
 * Finds the IPv4 address this machine would use towards a given destination by connecting a UDP
 * socket and reading back the local end the kernel chose.
 */
#include "src/core/local_ip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/core/unique_fd.h"

namespace quenzo {
namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// overwrite it.
LocalIpAnswer failure() { return {false, std::strerror(errno)}; }

}  // namespace

LocalIpAnswer get_local_ip(const char* outward_ipv4) {
  const UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return failure();

  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return failure();

  sockaddr_in outward{};
  outward.sin_family = AF_INET;
  outward.sin_port = htons(80);
  // Malformed text makes inet_pton return 0 without setting errno, so this case needs its own
  // message instead of failure().
  if (::inet_pton(AF_INET, outward_ipv4, &outward.sin_addr) != 1) {
    return {false, "invalid IPv4 address"};
  }
  // Connecting a UDP socket sends nothing; it only fixes the route, and with it the local address.
  if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&outward), sizeof outward) != 0) {
    return failure();
  }

  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&local), &len) != 0) return failure();
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return failure();
  return {true, text};
}

}  // namespace quenzo
