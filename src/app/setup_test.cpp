#include "src/app/setup.h"

#include <gtest/gtest.h>

#include "src/core/log.h"
#include "src/data_root/app_mode.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts_fake.h"
#include "src/data_server/launcher.h"

namespace quenzo {
namespace {

using platform::CapturedLog;

TEST(SetupApp, WithoutPersistedRoleSkipsLaunchAndClearsStorage) {
  set_log_stdout(false);
  std::vector<std::string> lines;
  const int sink = add_log_sink([&lines](const std::string& line) { lines.push_back(line); });
  AppState state;
  int clears = 0;
  SetupHooks hooks;
  hooks.clear_page_storage = [&clears] {
    ++clears;
    return true;
  };
  setup_app(state, hooks);
  remove_log_sink(sink);
  EXPECT_EQ(clears, 1);
  EXPECT_FALSE(state.server_mode.value);
  bool skipped = false;
  for (const auto& line : lines) {
    if (line.ends_with("[app_lib][INFO] [Main] Skipping boot PocketBase launch (persisted mode = "
                       "None); the webview starts it in server mode."))
      skipped = true;
  }
  EXPECT_TRUE(skipped);
}

TEST(SetupApp, MissingWindowIsNotAnError) {
  set_log_stdout(false);
  AppState state;
  setup_app(state, SetupHooks{});
  EXPECT_FALSE(state.server_mode.value);
}

TEST(SetupApp, LaunchLineIsSixtyBytesWithEmDash) {
  EXPECT_EQ(kServerModeLaunchLine.size(), 60u);
  EXPECT_NE(kServerModeLaunchLine.find("\xE2\x80\x94"), std::string_view::npos);
}

TEST(SetupRole, PersistedServerRoleSurvivesARestart) {
  // The process data root is a fresh folder of the test environment; the file is removed again
  // so that other start-up tests meet no role.
  const auto file = data_root().path / kAppModeName;
  struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() { std::filesystem::remove(file); }
  } cleanup{file};
  ASSERT_EQ(write_app_mode(data_root().path, true), std::nullopt);
  CapturedLog log;
  AppState state;
  // The launch runs on its own thread and writes into the state: it must be done with it and
  // the server it started stopped before the state goes.
  struct StopLaunch {
    AppState& state;
    ~StopLaunch() {
      wait_for_launch_steps();
      stop_pocketbase(state.child_process);
    }
  } stop_launch{state};
  setup_app(state, SetupHooks{});
  EXPECT_TRUE(is_server_terminal(&state.server_mode));
  EXPECT_TRUE(log.has("app_lib", "INFO", data_root_log_line(data_root())));
  EXPECT_TRUE(log.contains("source=EnvOverride"));
  EXPECT_TRUE(log.has("app_lib", "INFO",
                      "[Main] Server mode \xE2\x80\x94 calling PocketBase launch sequence..."));
}

}  // namespace
}  // namespace quenzo
