// The launcher against the real data server built beside the host: start, readiness, the
// superuser's sign-in, stop.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "src/data_server/child_process.h"
#include "src/data_server/launcher.h"
#include "src/data_server/superuser_login.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

// An empty data root of its own, and a free port for the server.
std::filesystem::path fresh_root(const std::string& name) {
  // The process id in the name keeps runs at the same time apart, and the removal below clears
  // what an earlier process with that id left behind.
  const auto root = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // The probe lives only until this function returns, so its number is taken here and the server
  // starts on it later.
  testing::LoopbackListener probe;
  set_data_server_port_for_tests(probe.port());
  return root;
}

// The data server built beside the host, on `root`.
LaunchContext real_context(ChildProcess& child, const std::filesystem::path& root) {
  LaunchContext context;
  context.child = &child;
  context.program_dir = QZ_TEST_PROGRAM_DIR;
  context.resource_dir = QZ_TEST_PROGRAM_DIR;
  context.data_root = root;
  context.credentials = {"pos@quenzo.host", "Xy7pQ2mK9z"};
  return context;
}

TEST(DataServerProcess, StartsServesSignsInAndStops) {
  const std::filesystem::path programs = QZ_TEST_PROGRAM_DIR;
  if (!std::filesystem::exists(programs / "pocketbase")) {
    GTEST_SKIP() << "the data server is not built in " << programs;
  }
  const auto root = fresh_root("qz-real-server-");
  testing::LogCapture log;
  ChildProcess child;
  const LaunchContext context = real_context(child, root);
  launch(context);

  auto client = std::get<HttpClient>(build_http_client_with_timeout(5));
  // Two healthy answers in a row, as the pages wait for.
  ASSERT_TRUE(wait_pocketbase_health(client, 30)) << "log:\n"
                                                  << [&] {
                                                       // GoogleTest evaluates the streamed text only when
                                                       // the assertion fails, so the log is gathered just
                                                       // for a failure report.
                                                       std::string all;
                                                       for (const auto& l : log.lines())
                                                         all += l + "\n";
                                                       return all;
                                                     }();
  ASSERT_TRUE(wait_pocketbase_health(client, 5));
  EXPECT_TRUE(log.has("[PB] Migrations applied successfully."));
  EXPECT_TRUE(log.has("[PB] Superadmin account is ready."));

  auto token = superuser_login(client, context.credentials, root / "pb_data");
  // Both alternatives are strings, so the index tells them apart: 0 is the token, 1 the error.
  // std::get<1> would throw on a token, but it is evaluated only on failure.
  ASSERT_EQ(token.index(), 0u) << std::get<1>(token);
  EXPECT_FALSE(std::get<0>(token).empty());

  // A wrong password is refused with the server's status and its reason phrase.
  auto refused = superuser_login(client, {"pos@quenzo.host", "wrong-pass"}, root / "pb_data");
  ASSERT_EQ(refused.index(), 1u);
  // A text without "refused:" shows that the identity check passed and that the 400 came from the
  // sign-in itself.
  EXPECT_EQ(std::get<1>(refused), "superuser auth returned HTTP 400 Bad Request");

  // Another folder's key does not prove this server: no password is sent to it.
  const auto other = root / "other";
  std::filesystem::create_directories(other);
  // 64 hex digits make a well-formed key of 32 bytes, so the refusal comes from a proof that does
  // not match and not from a missing key. The temporary stream closes at the semicolon, before the
  // key is read.
  std::ofstream(other / ".quenzo_identity_key") << std::string(64, 'b');
  auto unproven = superuser_login(client, context.credentials, other);
  ASSERT_EQ(unproven.index(), 1u);
  EXPECT_TRUE(std::get<1>(unproven).starts_with("superuser auth refused:"));

  EXPECT_FALSE(log.contains("Xy7pQ2mK9z"));
  stop_pocketbase(child);
  EXPECT_FALSE(log.contains("still accepting connections"));
  EXPECT_FALSE(wait_pocketbase_health(client, 1));
  // The port is a process-wide setting, so it is put back for tests that run later.
  set_data_server_port_for_tests(8090);
  std::filesystem::remove_all(root);
}

// The lock is needed because the host can change the handle while it starts the server again. A
// null handle, or one of another type, fails the cast and gives 0.
pid_t served_pid(ChildProcess& child) {
  std::lock_guard lock(child.mutex);
  auto* running = dynamic_cast<RunningChildHandle*>(child.handle.get());
  return running ? running->child()->pid() : 0;
}

// Killed, and killed again as soon as it is back: the host starts it again each time, and the
// pages hear each step.
TEST(DataServerProcess, AKilledServerIsStartedAgain) {
  const std::filesystem::path programs = QZ_TEST_PROGRAM_DIR;
  if (!std::filesystem::exists(programs / "pocketbase")) {
    GTEST_SKIP() << "the data server is not built in " << programs;
  }
  const auto root = fresh_root("qz-real-restart-");
  set_restart_timing_for_tests({std::chrono::milliseconds(50), std::chrono::milliseconds(100),
                                std::chrono::milliseconds(150)},
                               std::chrono::minutes(1));
  ChildProcess child;
  std::mutex mutex;
  std::vector<std::string> events;
  // Set before launch() so that no step is missed, and locked because the host may call it from
  // another thread. State "stopped" with attempt 1 is kept as "stopped 1".
  child.emit_status = [&](const nlohmann::json& status) {
    std::lock_guard lock(mutex);
    events.push_back(status["state"].get<std::string>() + " " + status["attempt"].dump());
  };
  const auto seen = [&] {
    std::lock_guard lock(mutex);
    return events;
  };
  const LaunchContext context = real_context(child, root);
  launch(context);
  auto client = std::get<HttpClient>(build_http_client_with_timeout(5));
  ASSERT_TRUE(wait_pocketbase_health(client, 30));

  // Polls up to 600 times 50 ms, about 30 seconds. It gives up silently; the comparison of events
  // after it reports what is missing.
  const auto wait_for = [&](std::size_t count) {
    for (int i = 0; i < 600 && seen().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  pid_t first = served_pid(child);
  // kill() with pid 0 would signal the test's own process group, so a missing server ends the test
  // here.
  ASSERT_GT(first, 0);
  ::kill(first, SIGKILL);
  wait_for(3);
  ASSERT_EQ(seen(), (std::vector<std::string>{"stopped 1", "starting 1", "back 1"}));
  ASSERT_TRUE(wait_pocketbase_health(client, 5));
  const pid_t second = served_pid(child);
  EXPECT_NE(second, first);
  ::kill(second, SIGKILL);
  // The count is a running total: three steps from the first restart and three from this one. The
  // attempt number goes on to 2 because this kill follows soon after the first.
  wait_for(6);
  EXPECT_EQ(seen(), (std::vector<std::string>{"stopped 1", "starting 1", "back 1", "stopped 2",
                                              "starting 2", "back 2"}));
  EXPECT_TRUE(wait_pocketbase_health(client, 5));

  stop_pocketbase(child);
  // Longer than the longest restart delay set above, 150 ms, so a restart after a deliberate stop
  // would have added events by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(seen().size(), 6u);
  EXPECT_FALSE(wait_pocketbase_health(client, 1));
  set_restart_timing_for_tests(
      {std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30)},
      std::chrono::minutes(1));
  set_data_server_port_for_tests(8090);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quenzo
