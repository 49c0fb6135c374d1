// Realtime fan-out benchmark over loopback: 500 Server-Sent Events subscribers on `orders/*`
// while 20 writers create orders at a steady pace, against the data server over a store of a year
// of sales (100,000 orders with their cash movements), with every schema file, route and hook.
// The year is written by a process of its own and the server then runs in a forked child that
// opens it, so that its memory is that of a server opening the store; both processes read the same
// monotonic clock, so the delay is measured from the server's commit (its change hook) to the
// frame's arrival at each subscriber. Prints the figures, and the server's peak resident memory as
// a figure for scripts/bench.sh (goal < 200 MB); never part of the test run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unordered_map>

#include "server/bench/bench_store.h"
#include "server/bench/realtime_load.h"
#include "server/core/ids.h"
#include "server/ext/extensions.h"
#include "server/http/server.h"
#include "server/realtime/broker.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr qz::bench::FanOut kLoad{};
constexpr int kYearOfOrders = 100000;

// The seeding child: the migrated store with a year of orders, and a superuser's token in
// `token_file`.
[[noreturn]] void seed(const std::filesystem::path& dir, const std::filesystem::path& token_file) {
  {
    qz::db::Store store(dir);
    qz::bench::migrate(store, QZ_MIGRATIONS_DIR);
    qz::api::write_now(store, [](qz::db::WriteContext& ctx) {
      qz::bench::fill_year_of_orders(ctx, kYearOfOrders);
    });
    std::ofstream(token_file) << qz::bench::superuser_token(store);
    store.writer().stop();
  }
  _exit(0);
}

// The serving child: the store opened as the server opens it, served until SIGTERM, then
// "id commit-ns" lines written to `commits_file`.
[[noreturn]] void serve(const std::filesystem::path& dir, int port_pipe,
                        const std::filesystem::path& commits_file) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  {
    qz::db::Store store(dir);
    qz::bench::migrate(store, QZ_MIGRATIONS_DIR);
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
    qz::api::Routes routes(router, store);
    qz::add_extensions(routes, store.hooks());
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

// A /proc/PID/status size ("123456 kB") in MB; 0 when unknown.
double megabytes(const std::string& kb) { return std::atof(kb.c_str()) / 1024; }

}  // namespace

int main() {
  qz::bench::raise_fd_limit();
  // Created before any thread starts: both children are forked from this one thread.
  qz::bench::BenchFolder folder("realtime");
  const auto& dir = folder.dir();
  std::filesystem::create_directories(dir);
  auto commits_file = dir / "commits.txt", token_file = dir / "token.txt";
  int status = 0;
  // What is printed so far is printed once, not again by a child.
  std::fflush(stdout);
  pid_t seeder = fork();
  if (seeder == 0) seed(dir / "pb", token_file);
  waitpid(seeder, &status, 0);
  qz::bench::FanOut load = kLoad;
  std::ifstream(token_file) >> load.token;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || load.token.empty()) {
    std::fprintf(stderr, "the year's store was not written\n");
    return 1;
  }
  int fds[2];
  if (pipe(fds) != 0) return 1;
  std::fflush(stdout);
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
  auto r = qz::bench::fan_out(
      ep, load, [&] { rss_idle = proc_status(child, "VmRSS"); },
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

  std::printf("loopback, %u hardware threads, %d client threads, a store of %d orders\n",
              std::thread::hardware_concurrency(), load.client_threads, kYearOfOrders);
  std::printf("subscribers connected: %d of %d on orders/*\n", r.connected, load.subscribers);
  std::printf("writers: %d, %d orders created (%d errors) in %.1f s = %.0f orders/s\n",
              load.writers, r.created, r.errors, r.write_seconds, r.created / r.write_seconds);
  std::printf("deliveries: %lld, missed: %lld\n", r.delivered, r.missed);
  std::printf("commit-to-delivery: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal p99 < 50 ms)\n",
              r.p50, r.p99, r.max);
  std::printf(
      "server memory: RSS %s with subscribers idle, %s after the writes, peak %s "
      "(goal < 200 MB)\n",
      rss_idle.c_str(), rss.c_str(), peak.c_str());
  bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.connected == load.subscribers &&
             r.created > 0 && r.errors == 0;
  if (!ran) {
    std::fprintf(stderr, "the load did not run: every subscriber in and every order created\n");
    return 1;
  }
  // No floor: the goal is on the figure itself, the peak over the whole run.
  qz::bench::figure("data server's resident memory, 500 subscribers, a year of 100,000 orders",
                    megabytes(peak), 0, "MB", "<=", 200);
  return 0;
}
