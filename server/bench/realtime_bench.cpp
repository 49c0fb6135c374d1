// Realtime fan-out benchmark over loopback: 500 Server-Sent Events subscribers on `orders/*`
// while 20 writers create orders at a steady pace. The server runs in a forked child so that its
// memory is its own; both processes read the same monotonic clock, so the delay is measured from
// the server's commit (its change hook) to the frame's arrival at each subscriber.
// Prints the figures; never part of the test run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>
#include <unordered_map>

#include "server/bench/realtime_load.h"
#include "server/core/ids.h"
#include "server/http/server.h"
#include "server/realtime/broker.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr qz::bench::FanOut kLoad{};

// The child: serves until SIGTERM, then writes "id commit-ns" lines to `commits_file`.
[[noreturn]] void serve(const std::filesystem::path& dir, int port_pipe,
                        const std::filesystem::path& commits_file) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  {
    qz::db::Store store(dir);
    qz::bench::create_orders(store);
    // Registered before the broker's, so the time is taken right after the commit.
    std::vector<std::pair<std::string, long long>> commits;
    store.on_change([&](const qz::db::RecordChange& c) {
      if (c.collection == "orders")
        commits.emplace_back(c.record.value("id", ""), qz::bench::now_ns());
    });
    qz::http::Router router;
    qz::api::add_all_routes(router, store);
    qz::realtime::Broker broker(store);
    broker.add_routes(router);
    qz::http::Server server(router);
    unsigned short port = server.listen("127.0.0.1", 0);
    if (write(port_pipe, &port, sizeof port) != sizeof port) _exit(1);
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&signals, &sig);
      server.stop();
    });
    server.run();
    waiter.join();
    store.writer().stop();
    std::ofstream out(commits_file);
    for (const auto& [id, t] : commits) out << id << ' ' << t << '\n';
  }
  _exit(0);
}

std::string proc_status(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) {
      auto v = line.substr(key.size() + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  return "?";
}

}  // namespace

int main() {
  qz::bench::raise_fd_limit();
  auto dir = std::filesystem::temp_directory_path() / ("qz-bench-rt-" + qz::random_hex(6));
  std::filesystem::create_directories(dir);
  auto commits_file = dir / "commits.txt";
  int fds[2];
  if (pipe(fds) != 0) return 1;
  // Forked before this process starts any thread.
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    serve(dir / "pb", fds[1], commits_file);
  }
  close(fds[1]);
  unsigned short port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);

  std::string rss_idle, rss, peak;
  int status = 0;
  auto r = qz::bench::fan_out(
      ep, kLoad, [&] { rss_idle = proc_status(child, "VmRSS"); },
      [&] {
        rss = proc_status(child, "VmRSS");
        peak = proc_status(child, "VmHWM");
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        std::unordered_map<std::string, long long> committed;
        std::ifstream in(commits_file);
        std::string id;
        long long t;
        while (in >> id >> t) committed[id] = t;
        return committed;
      });

  std::printf("loopback, %u hardware threads, %d client threads\n",
              std::thread::hardware_concurrency(), kLoad.client_threads);
  std::printf("subscribers connected: %d of %d on orders/*\n", r.connected, kLoad.subscribers);
  std::printf("writers: %d, %d orders created (%d errors) in %.1f s = %.0f orders/s\n",
              kLoad.writers, r.created, r.errors, r.write_seconds, r.created / r.write_seconds);
  std::printf("deliveries: %lld, missed: %lld\n", r.delivered, r.missed);
  std::printf("commit-to-delivery: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal p99 < 50 ms)\n",
              r.p50, r.p99, r.max);
  std::printf(
      "server memory: RSS %s with subscribers idle, %s after the writes, peak %s "
      "(goal < 200 MB)\n",
      rss_idle.c_str(), rss.c_str(), peak.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
