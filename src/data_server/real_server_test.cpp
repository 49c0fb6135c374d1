// The launcher against the real data server built beside the host: start, readiness, the
// superuser's sign-in, stop.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "src/data_server/launcher.h"
#include "src/data_server/superuser_login.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

TEST(DataServerProcess, StartsServesSignsInAndStops) {
  const std::filesystem::path programs = QZ_TEST_PROGRAM_DIR;
  if (!std::filesystem::exists(programs / "pocketbase")) {
    GTEST_SKIP() << "the data server is not built in " << programs;
  }
  const auto root = std::filesystem::temp_directory_path() /
                    ("qz-real-server-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  {
    testing::LoopbackListener probe;
    set_data_server_port_for_tests(probe.port());
  }
  testing::LogCapture log;
  AppState state;
  LaunchContext context;
  context.state = &state;
  context.program_dir = programs;
  context.resource_dir = programs;
  context.data_root = root;
  context.credentials = {"pos@quenzo.host", "Xy7pQ2mK9z"};
  launch(context);

  auto client = std::get<HttpClient>(build_http_client_with_timeout(5));
  // Two healthy answers in a row, as the pages wait for.
  ASSERT_TRUE(wait_pocketbase_health(client, 30)) << "log:\n" << [&] {
    std::string all;
    for (const auto& l : log.lines()) all += l + "\n";
    return all;
  }();
  ASSERT_TRUE(wait_pocketbase_health(client, 5));
  EXPECT_TRUE(log.has("[PB] Migrations applied successfully."));
  EXPECT_TRUE(log.has("[PB] Superadmin account is ready."));

  auto token = superuser_login(client, context.credentials, root / "pb_data");
  ASSERT_EQ(token.index(), 0u) << std::get<1>(token);
  EXPECT_FALSE(std::get<0>(token).empty());

  // A wrong password is refused with the server's status and its reason phrase.
  auto refused = superuser_login(client, {"pos@quenzo.host", "wrong-pass"}, root / "pb_data");
  ASSERT_EQ(refused.index(), 1u);
  EXPECT_EQ(std::get<1>(refused), "superuser auth returned HTTP 400 Bad Request");

  // Another folder's key does not prove this server: no password is sent to it.
  const auto other = root / "other";
  std::filesystem::create_directories(other);
  std::ofstream(other / ".quenzo_identity_key") << std::string(64, 'b');
  auto unproven = superuser_login(client, context.credentials, other);
  ASSERT_EQ(unproven.index(), 1u);
  EXPECT_TRUE(std::get<1>(unproven).starts_with("superuser auth refused:"));

  EXPECT_FALSE(log.contains("Xy7pQ2mK9z"));
  stop_pocketbase(state);
  EXPECT_FALSE(log.contains("still accepting connections"));
  EXPECT_FALSE(wait_pocketbase_health(client, 1));
  set_data_server_port_for_tests(8090);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quenzo
