/*
 * Drives the cloud commands through a test host whose settings and key file lie in a temporary
 * tree. The fixture gives the host its state and then registers the commands, which are expected
 * to hook emit_status onto that state. Each test then makes its calls by name and compares the
 * reply, or looks at what registration left in the registry and the state.
 */
#include "src/bridge/cloud_commands.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"
#include "src/testing/log_capture.h"

namespace quenzo::bridge {
namespace {

class CloudCommandsTest : public ::testing::Test {
 protected:
  CloudCommandsTest() {
    t_.host.state = &state_;
    register_cloud_commands(t_.host, [this] {
      return CloudFiles{t_.data(), t_.tree.root() / "user" / "cloud_key"};
    });
  }
  testing::TestHost t_;
  AppState state_;
};

TEST_F(CloudCommandsTest, SettingsRoundTripWithoutTheKey) {
  quenzo::testing::LogCapture log;
  EXPECT_EQ(t_.call("set_cloud_config",
                    R"({"baseUrl":"https://c.example/pos","apiKey":"K-9","enabled":true})")
                .error,
            "cloud_server_only: Cloud config can only be set on the server terminal.");
  // Switched after registration, so the command has to read the mode at each call for the next one
  // to pass.
  state_.server_mode.value = true;
  const auto set = t_.call("set_cloud_config",
                           R"({"baseUrl":"https://c.example/pos/","apiKey":"K-9","enabled":true})");
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_TRUE(set.value.is_null());
  const auto got = t_.call("get_cloud_config");
  ASSERT_TRUE(got.ok);
  // The address was sent with a trailing slash and must come back without it.
  EXPECT_EQ(got.value["base_url"], "https://c.example/pos");
  EXPECT_TRUE(got.value["has_key"].get<bool>());
  EXPECT_EQ(got.value.size(), 10u);
  EXPECT_EQ(got.value.dump().find("K-9"), std::string::npos);
  // The capture began before the refused call, so its arguments are covered as well.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("K-9"), std::string::npos) << line;
}

TEST_F(CloudCommandsTest, ProxyRefusesUnsupportedMethods) {
  state_.server_mode.value = true;
  ASSERT_TRUE(t_.call("set_cloud_config",
                      R"({"baseUrl":"http://127.0.0.1:9/pos","apiKey":"K","enabled":true})")
                  .ok);
  // The method goes in as lower case and is named in upper case; a connection error here would
  // mean the request had been tried.
  EXPECT_EQ(t_.call("cloud_request", R"({"method":"head","path":"/x","body":null})").error,
            "Unsupported HTTP method: HEAD");
}

// A new address costs a sign-in to the data server and a call to the service: never on the
// window's thread.
TEST_F(CloudCommandsTest, SettingTheLinkRunsOffTheWindowsThread) {
  const Command* set = t_.host.registry.find("set_cloud_config");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->kind, Kind::Task);
}

TEST_F(CloudCommandsTest, PollerStatusReachesThePagesAsAnEvent) {
  ASSERT_TRUE(state_.cloud_runtime.emit_status);
  // The hub only delivers to listening pages; sending without listeners must simply not fail.
  state_.cloud_runtime.emit_status(nlohmann::json{{"connected", false}});
}

}  // namespace
}  // namespace quenzo::bridge
