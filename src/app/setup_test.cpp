#include "src/app/setup.h"

#include <gtest/gtest.h>

#include "src/core/log.h"

namespace quenzo {
namespace {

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

}  // namespace
}  // namespace quenzo
