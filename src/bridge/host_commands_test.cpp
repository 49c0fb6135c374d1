/*
 * Calls the host's commands by name on a TestHost that was given its own data root and state. The
 * tests compare the replies with what is in memory and on disk: the settings URL must open a
 * database in the data root, and the role must be the same in the state and in the stored file,
 * also after a write that failed.
 */
#include "src/bridge/host_commands.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "src/bridge/test_host.h"
#include "src/core/atomic_file.h"
#include "src/data_root/app_mode.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;

// A TestHost whose data root is a folder holding the characters the settings URL escapes.
struct HostWithRoot {
  TestHost t;
  AppState state;
  DataRootInfo info;

  HostWithRoot() {
    info = {t.tree.make_dir("50% #1 ?x"), DataRootSource::Portable, t.tree.root() / "legacy",
            "portable"};
    t.host.folders.data_root = [root = info.path] { return root; };
    t.host.state = &state;
    // The provider returns a reference to this object's info, and the host points at its state, so
    // a HostWithRoot must not be copied or moved.
    register_host_commands(t.host, [this]() -> const DataRootInfo& { return info; });
  }
};

TEST(HostCommands, DataRootInfoAndSettingsUrl) {
  HostWithRoot h;
  const Reply info = h.t.call("get_data_root_info");
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.value, (json{{"path", h.info.path.string()},
                              {"source", "portable"},
                              {"portable", true},
                              {"legacy_path", (h.t.tree.root() / "legacy").string()},
                              {"note", "portable"}}));
  // The page receives the members in their documented order, not sorted.
  const std::string text = info.success_text();
  // The quotes and the colon keep matches exact: "path": is not found inside "legacy_path":, and
  // the value "portable" of source is not taken for the member of that name.
  const auto at = [&text](const std::string& member) { return text.find('"' + member + "\":"); };
  // Position 0 is the opening brace, so 1 means the first member.
  EXPECT_EQ(at("path"), 1u);
  EXPECT_LT(at("path"), at("source"));
  EXPECT_LT(at("source"), at("portable"));
  EXPECT_LT(at("portable"), at("legacy_path"));
  EXPECT_LT(at("legacy_path"), at("note"));
  // npos is the largest position, so the comparison above would also hold if note were missing.
  EXPECT_NE(at("note"), std::string::npos);
  const Reply url = h.t.call("get_settings_db_url");
  ASSERT_TRUE(url.ok) << url.error;
  // '%', '#' and '?' are escaped as %25, %23 and %3F; the space stays as it is.
  EXPECT_EQ(url.value,
            "sqlite:" + h.t.tree.root().string() + "/50%25 %231 %3Fx/quenzo_settings.db");
}

TEST(HostCommands, SettingsUrlRoundTripsThroughTheSqlBridge) {
  HostWithRoot h;
  const std::string url = h.t.call("get_settings_db_url").value.get<std::string>();
  const Reply loaded = h.t.call("plugin:sql|load", json{{"db", url}}.dump());
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // The file appears under the unescaped folder name only if the sql side undoes the escapes.
  EXPECT_TRUE(fs::exists(h.info.path / "quenzo_settings.db"));
}

TEST(HostCommands, RoleIsStoredPersistedAndReadBack) {
  HostWithRoot h;
  EXPECT_EQ(h.t.call("get_server_mode").value, false);
  const Reply set = h.t.call("set_server_mode", R"({"mode":true})");
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_TRUE(set.value.is_null());
  EXPECT_EQ(h.t.call("get_server_mode").value, true);
  // Reads the stored file, not the state, so both places are known to agree.
  EXPECT_EQ(read_app_mode(h.info.path), true);

  // The text "false" is not a boolean; the call must fail and leave the role true.
  const Reply refused = h.t.call("set_server_mode", R"({"mode":"false"})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(h.t.call("get_server_mode").value, true);
}

TEST(HostCommands, FailedRoleWriteIsReportedAndChangesNothing) {
  HostWithRoot h;
  ASSERT_TRUE(h.t.call("set_server_mode", R"({"mode":true})").ok);
  // Renames fail with EIO until 0 is passed, so the failure covers just the one call between. The
  // role was set to true before, which makes an unwanted change to false visible.
  quenzo::test_hooks::fail_atomic_renames(EIO);
  const Reply failed = h.t.call("set_server_mode", R"({"mode":false})");
  quenzo::test_hooks::fail_atomic_renames(0);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "write app_mode: Input/output error");
  EXPECT_EQ(h.t.call("get_server_mode").value, true);
  EXPECT_EQ(read_app_mode(h.info.path), true);
}

}  // namespace
}  // namespace quenzo::bridge
