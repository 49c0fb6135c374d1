/*
 * Checks how the cloud link settings are parsed, stored, sealed and reported, using real files in
 * a temporary directory. The fixture gives a test its own data root, key file, server flag and
 * runtime record. Tests go in through set_cloud_config or a hand-written file and come back out
 * through read_cloud_config, get_cloud_config or the raw bytes, so both the stored form and the
 * decoded form are covered. The heartbeat test stays in memory and follows the runtime record from
 * one answer to the next.
 */
#include "src/cloud/config.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "src/cloud/secret.h"
#include "src/testing/log_capture.h"

namespace quenzo {
namespace {

// Holds the state a test hands to the config functions. The server flag is on by default here, so
// a test about a client terminal has to bring its own ServerMode.
class CloudConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates tests within one process and the pid separates processes running side
    // by side, so neither sees the other's files.
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           fmt::format("qz-cloud-config-{}-{}", ::getpid(), ++counter);
    // Only the data directory is made. The "user" directory of the key file is left out, so
    // setting a key has to work without it being there.
    std::filesystem::create_directories(dir_ / "data");
    files_ = {dir_ / "data", dir_ / "user" / "cloud_key"};
    // The flag is written under the mutex that ServerMode carries for it.
    std::lock_guard lock(server_.mutex);
    server_.value = true;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Puts bytes in place without going through set_cloud_config, for contents that function would
  // not write itself.
  void write_raw(const std::string& text) {
    std::ofstream(files_.data_root / "cloud_config.json", std::ios::binary) << text;
  }
  // A file that is missing comes back as an empty string, the same as an empty file.
  std::string raw() {
    std::ifstream in(files_.data_root / "cloud_config.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  CloudFiles files_;
  ServerMode server_;
  CloudRuntime runtime_;
};

TEST(CloudConfigParse, MalformedFilesReadAsTheDefaultRecord) {
  struct Case {
    const char* text;
    std::string base;
    bool has_key;
    bool enabled;
  };
  // One field of the wrong type or a repeated name discards the whole record, not just that field:
  // with "enabled":"true" the valid base and key are lost too. An unknown name such as "extra" is
  // ignored, and an absent field keeps its default.
  const Case cases[] = {
      {R"({"enabled": true})", "", false, true},
      {R"({"base_url":"https://x/pos","api_key":"k","enabled":true,"extra":1})", "https://x/pos",
       true, true},
      {R"({"base_url":"https://x","api_key":"k","enabled":"true"})", "", false, false},
      {R"({"base_url":"https://a","base_url":"https://b","enabled":true})", "", false, false},
      {R"({"base_url":7})", "", false, false},
      {"not json", "", false, false},
      {"[1,2]", "", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    const auto config = parse_cloud_config(c.text);
    EXPECT_EQ(config.base_url, c.base) << c.text;
    EXPECT_EQ(!config.api_key.empty(), c.has_key) << c.text;
    EXPECT_EQ(config.enabled, c.enabled) << c.text;
  }
}

TEST_F(CloudConfigTest, WithoutAFileTheStatusHoldsTheDefaults) {
  const auto status = get_cloud_config(files_, runtime_);
  // Comparing the dumped text fixes the order of the fields as well as their values.
  EXPECT_EQ(status.dump(),
            R"({"base_url":"","enabled":false,"has_key":false,"connected":false,)"
            R"("last_heartbeat":0,"last_error":"","restaurant_status":"",)"
            R"("online_ordering_enabled":false,"pending_orders":0,"pending_reservations":0})");
}

TEST_F(CloudConfigTest, ClientTerminalMayNotSetTheLink) {
  // A ServerMode left at its default counts as a client. A null pointer, tried next, must get the
  // same refusal rather than a crash.
  ServerMode client;
  EXPECT_EQ(set_cloud_config(&client, files_, "https://x", "k", true),
            "cloud_server_only: Cloud config can only be set on the server terminal.");
  EXPECT_EQ(set_cloud_config(nullptr, files_, "https://x", "k", true),
            "cloud_server_only: Cloud config can only be set on the server terminal.");
  // The refusal has to come before any write, so not even an empty config file may appear.
  EXPECT_FALSE(std::filesystem::exists(files_.data_root / "cloud_config.json"));
}

TEST_F(CloudConfigTest, SetTrimsTheBaseAndSealsTheKey) {
  // No address check is passed: with no address stored yet, the first one is accepted without a
  // grant. Outer spaces go from both values, and both trailing slashes go from the base.
  ASSERT_EQ(set_cloud_config(&server_, files_, "  https://cloud.example/api/v1/pos//  ",
                             "  secret-key-123 ", true),
            std::nullopt);
  const std::string text = raw();
  EXPECT_EQ(text.find("secret-key-123"), std::string::npos);
  // The key is stored behind the "qzsb1:" prefix, in a file indented by two spaces.
  EXPECT_TRUE(
      text.starts_with("{\n  \"base_url\": \"https://cloud.example/api/v1/pos\",\n  "
                       "\"api_key\": \"qzsb1:"))
      << text;
  EXPECT_TRUE(text.ends_with("\"enabled\": true\n}"));
  struct stat st {};
  ASSERT_EQ(::stat(files_.key_file.c_str(), &st), 0);
  // The key file may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto config = read_cloud_config(files_);
  EXPECT_EQ(config.base_url, "https://cloud.example/api/v1/pos");
  EXPECT_EQ(config.api_key, "secret-key-123");
  EXPECT_TRUE(config.enabled);
  // The status only says that a key exists; its text must not show up anywhere in the dump.
  const auto status = get_cloud_config(files_, runtime_);
  EXPECT_TRUE(status["has_key"].get<bool>());
  EXPECT_EQ(status.dump().find("secret-key-123"), std::string::npos);
}

TEST_F(CloudConfigTest, BlankOrMissingKeyKeepsTheStoredOneWhileTheAddressStays) {
  ASSERT_EQ(set_cloud_config(&server_, files_, "https://x", "k1", true), std::nullopt);
  for (const std::optional<std::string>& key :
       {std::optional<std::string>{}, std::optional<std::string>{"   "}}) {
    ASSERT_EQ(set_cloud_config(&server_, files_, "https://x/", key, false), std::nullopt);
    const auto config = read_cloud_config(files_);
    EXPECT_EQ(config.api_key, "k1");
    EXPECT_EQ(config.base_url, "https://x");
    EXPECT_FALSE(config.enabled);
  }
}

// The link moves only with a grant, and the stored key never follows it unless typed again.
TEST_F(CloudConfigTest, ANewAddressNeedsTheGrantAndTheKeyTypedAgain) {
  ASSERT_EQ(set_cloud_config(&server_, files_, "https://x", "k1", true), std::nullopt);
  // Counts the calls of either check, so the end of the test can show that none was made.
  int asked = 0;
  const CloudAddressCheck refused = [&] {
    ++asked;
    return std::optional<std::string>("not granted");
  };
  const CloudAddressCheck granted = [&] {
    ++asked;
    return std::optional<std::string>();
  };
  // Without a check to ask, a changed address is refused with the fixed text; with one, the
  // check's own text is returned.
  EXPECT_EQ(set_cloud_config(&server_, files_, "https://evil.example", "", true),
            std::string(kCloudAddressNotGranted));
  EXPECT_EQ(set_cloud_config(&server_, files_, "https://evil.example", "", true, refused),
            "not granted");
  // A refused call must leave both the address and the key as they were.
  EXPECT_EQ(read_cloud_config(files_).base_url, "https://x");
  EXPECT_EQ(read_cloud_config(files_).api_key, "k1");

  const struct {
    const char* base;
    std::optional<std::string> typed;
    const char* key_after;
  } cases[] = {
      {"https://y", std::nullopt, ""},  // blank: the old address's key is dropped
      {"https://z", "k2", "k2"},        // a key typed for the new address
      {"https://x", "k2", "k2"},        // the same key typed again
  };
  for (const auto& c : cases) {
    ASSERT_EQ(set_cloud_config(&server_, files_, c.base, c.typed, true, granted), std::nullopt)
        << c.base;
    const auto config = read_cloud_config(files_);
    EXPECT_EQ(config.base_url, c.base);
    EXPECT_EQ(config.api_key, c.key_after) << c.base;
  }
  // The address as it stands asks for no grant.
  const int before = asked;
  // No check is passed, so this call would be refused if the unchanged address were taken for a
  // new one.
  ASSERT_EQ(set_cloud_config(&server_, files_, "https://x", std::nullopt, false), std::nullopt);
  EXPECT_EQ(asked, before);
  EXPECT_EQ(read_cloud_config(files_).api_key, "k2");
}

TEST_F(CloudConfigTest, BasesTheKeyMayNotGoToAreRefused) {
  // Plain http passes for the loopback hosts only, and a base carrying a user and password is
  // refused even over https.
  const std::pair<const char*, bool> cases[] = {
      {"https://cloud.example/pos", true}, {"http://127.0.0.1:9000/pos", true},
      {"http://localhost:9000", true},     {"", true},  // clears the link
      {"http://cloud.example/pos", false}, {"https://user:pw@cloud.example/pos", false},
      {"ftp://cloud.example", false},      {"not a url", false},
  };
  // The grant is given throughout, so a refusal can only come from the base itself.
  const CloudAddressCheck granted = [] { return std::optional<std::string>(); };
  for (const auto& [base, accepted] : cases) {
    EXPECT_EQ(set_cloud_config(&server_, files_, base, "k", true, granted) == std::nullopt,
              accepted)
        << base;
  }
}

TEST_F(CloudConfigTest, ClearKeyOfAnOlderFileIsReadThenSealedAtSetup) {
  write_raw(R"({"base_url":"https://x","api_key":"clear-key","enabled":true})");
  EXPECT_EQ(read_cloud_config(files_).api_key, "clear-key");
  // Sealing rewrites the file in place: the clear text disappears, while the key still reads back
  // and the enabled flag survives.
  seal_stored_cloud_key(files_);
  EXPECT_EQ(raw().find("clear-key"), std::string::npos);
  EXPECT_EQ(read_cloud_config(files_).api_key, "clear-key");
  EXPECT_TRUE(read_cloud_config(files_).enabled);
}

TEST_F(CloudConfigTest, KeySealedForAnotherUserReadsAsNoKeyAndIsLoggedOnce) {
  ASSERT_EQ(set_cloud_config(&server_, files_, "https://x", "secret-k", true), std::nullopt);
  // Without the key file the sealed value can no longer be opened, which stands for a file brought
  // over from another user.
  std::filesystem::remove(files_.key_file);
  testing::LogCapture log;
  EXPECT_EQ(read_cloud_config(files_).api_key, "");
  EXPECT_FALSE(get_cloud_config(files_, runtime_)["has_key"].get<bool>());
  // The address and the enabled flag are still stored, but a link without a readable key does not
  // count as configured.
  EXPECT_FALSE(read_cloud_config(files_).configured());
  // The three calls above may log the problem once at most, and no line may carry the key or its
  // sealed form. Zero lines also pass.
  int told = 0;
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("secret-k"), std::string::npos);
    EXPECT_EQ(line.find("qzsb1:"), std::string::npos);
    if (line.find("cannot be unlocked") != std::string::npos) ++told;
  }
  EXPECT_LE(told, 1);
}

TEST_F(CloudConfigTest, HeartbeatAnswersFillTheRecord) {
  struct Case {
    const char* answer;
    std::string status;
    bool online;
    std::int64_t orders;
  };
  // Counts that are not whole numbers in range read as 0: 2.5, the text "7", and
  // 9223372036854775808, which is one more than a signed 64-bit integer can hold.
  const Case cases[] = {
      {R"({"restaurant":{"status":"open","online_ordering_enabled":true},"pending_orders":3})",
       "open", true, 3},
      {R"({"pending_orders":2.5})", "", false, 0},
      {R"({"pending_orders":"7"})", "", false, 0},
      {R"({"pending_orders":9223372036854775808})", "", false, 0},
      {R"("not an object")", "", false, 0},
  };
  for (const auto& c : cases) {
    // Setting an error first shows that a heartbeat clears it. The runtime is shared by the cases,
    // so the "open" and 3 of the first must also be gone after the second.
    mark_cloud_error(runtime_, "heartbeat_failed");
    update_restaurant_status(runtime_, nlohmann::json::parse(c.answer), 1772701503);
    const auto status = cloud_status_json({}, runtime_);
    EXPECT_TRUE(status["connected"].get<bool>()) << c.answer;
    EXPECT_EQ(status["last_error"], "") << c.answer;
    EXPECT_EQ(status["last_heartbeat"], 1772701503) << c.answer;
    EXPECT_EQ(status["restaurant_status"], c.status) << c.answer;
    EXPECT_EQ(status["online_ordering_enabled"], c.online) << c.answer;
    EXPECT_EQ(status["pending_orders"], c.orders) << c.answer;
  }
  // An error drops the connected flag but leaves the time of the last heartbeat alone.
  mark_cloud_error(runtime_, "unauthorized");
  const auto status = cloud_status_json({}, runtime_);
  EXPECT_FALSE(status["connected"].get<bool>());
  EXPECT_EQ(status["last_error"], "unauthorized");
  EXPECT_EQ(status["last_heartbeat"], 1772701503);  // the last good one stays
}

}  // namespace
}  // namespace quenzo
