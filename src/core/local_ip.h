#pragma once
// The local IPv4 address of the interface that leads outward: the address the sign-in screen of
// the server terminal shows so that client terminals can find its data server.

#include <string>

namespace quenzo {

// Any routable public address serves: a UDP connect only asks the routing table, and nothing
// is sent to it.
inline constexpr const char* kOutwardProbeAddress = "8.8.8.8";

// ok: the dotted-decimal address; otherwise the system's error text ("Network is unreachable").
struct LocalIpAnswer {
  bool ok = false;
  std::string text;
};

LocalIpAnswer get_local_ip(const char* outward_ipv4 = kOutwardProbeAddress);

}  // namespace quenzo
