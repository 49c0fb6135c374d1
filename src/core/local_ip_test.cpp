/*
 * Checks the local address lookup against a real kernel routing table, built for the test out of
 * two linked network namespaces. Each test constructs the network, skips itself if the setup
 * failed, and then asks for the address from a thread that has moved into the first namespace.
 * With a default route the answer must be the address of the near end of the link; without one it
 * must be the system's error text.
 */
#include "src/core/local_ip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace quenzo {
namespace {

// True only when the command exits with status 0; its output is discarded, so a failed setup step
// shows up merely as a skipped test.
bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A network namespace of our own with one veth link to a second namespace of our own; with a
// default route through the peer when asked. Nothing outside the two namespaces is touched.
class OwnNetwork {
 public:
  explicit OwnNetwork(bool default_route) {
    // The process id keeps parallel test processes apart, and the letter keeps the routed and
    // unrouted networks apart.
    const std::string id = std::to_string(::getpid()) + (default_route ? "r" : "n");
    name_ = "qz-ip-" + id;
    peer_ = "qz-peer-" + id;
    // Clears namespaces of the same name left by an earlier run; failure is the normal case here
    // and is ignored.
    run("ip netns del " + name_);
    run("ip netns del " + peer_);
    // The order matters: namespaces first, then the link, its addresses, the interfaces up, and
    // last the route, whose gateway is reachable only once qzv0 is up. The first failing step
    // stops the chain.
    ready_ = run("ip netns add " + name_) && run("ip netns add " + peer_) &&
             run("ip -n " + name_ + " link add qzv0 type veth peer name qzv1 netns " + peer_) &&
             run("ip -n " + name_ + " addr add 10.213.0.2/24 dev qzv0") &&
             run("ip -n " + peer_ + " addr add 10.213.0.1/24 dev qzv1") &&
             run("ip -n " + name_ + " link set lo up") &&
             run("ip -n " + name_ + " link set qzv0 up") &&
             run("ip -n " + peer_ + " link set qzv1 up") &&
             (!default_route || run("ip -n " + name_ + " route add default via 10.213.0.1"));
  }
  ~OwnNetwork() {
    run("ip netns del " + name_);
    run("ip netns del " + peer_);
  }
  bool ready() const { return ready_; }

  // Runs get_local_ip on a thread that has entered the namespace; the test's own thread stays.
  LocalIpAnswer local_ip(const char* outward) const {
    // This text stays in the answer if opening or entering the namespace fails, so the test
    // reports that instead of an empty result.
    LocalIpAnswer answer{false, "could not enter the namespace"};
    std::thread([&] {
      const int fd = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      // setns moves only the calling thread, which is why a short-lived thread is used and nothing
      // has to be switched back.
      const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
      ::close(fd);
      if (entered) answer = get_local_ip(outward);
    }).join();
    return answer;
  }

 private:
  std::string name_, peer_;
  bool ready_ = false;
};

class LocalIpThroughDefaultRoute : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalIpThroughDefaultRoute, AnswersTheOutwardInterfacesAddress) {
  const OwnNetwork net(true);
  if (!net.ready()) GTEST_SKIP() << "network namespaces cannot be created here (needs root and ip)";
  const auto answer = net.local_ip(GetParam());
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, "10.213.0.2");
}

INSTANTIATE_TEST_SUITE_P(OutwardAddresses, LocalIpThroughDefaultRoute,
                         ::testing::Values(kOutwardProbeAddress, "198.51.100.7", "203.0.113.9"));

TEST(LocalIp, NoDefaultRouteIsTheSystemsUnreachableError) {
  const OwnNetwork net(false);
  if (!net.ready()) GTEST_SKIP() << "network namespaces cannot be created here (needs root and ip)";
  const auto answer = net.local_ip(kOutwardProbeAddress);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, "Network is unreachable");
}

}  // namespace
}  // namespace quenzo
