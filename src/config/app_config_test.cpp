/*
 * Checks the assembled configuration against the values the build is expected to compile in, then
 * both parsers, then the exit path. The death tests run the failing call in a child process and
 * match its exit code and its stderr text.
 */
#include "src/config/app_config.h"

#include <gtest/gtest.h>

namespace quenzo::config {
namespace {

TEST(AppConfig, CompiledValuesComeFromTheConfigurationFile) {
  const AppConfig& c = app_config();
  EXPECT_EQ(c.version, "2.0.1");
  EXPECT_EQ(c.product_name, "Quenzo");
  EXPECT_EQ(c.identifier, "com.dorvask.quenzo");
  EXPECT_EQ(c.dev_url, "http://localhost:3000/");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.url, "index.html");
  EXPECT_EQ(c.window.title, "Quenzo POS");
  EXPECT_EQ(c.window.width, 800);
  EXPECT_EQ(c.window.height, 600);
  EXPECT_TRUE(c.window.maximized);
  EXPECT_TRUE(c.window.resizable);
  EXPECT_FALSE(c.window.fullscreen);
  EXPECT_EQ(c.package.version.major, 2u);
  EXPECT_EQ(c.package.version.patch, 1u);
  ASSERT_EQ(c.update_endpoints.size(), 1u);
  EXPECT_TRUE(c.update_endpoints[0].ends_with("/updates/releases/latest/download/latest.json"));
}

TEST(AppConfig, SemanticVersions) {
  // The 20-digit major version passes the pattern but exceeds 18446744073709551615, the largest
  // 64-bit value, so it is the case that reaches the overflow branch.
  const std::pair<std::string_view, bool> cases[] = {
      {"2.0.1", true},
      {"0.0.0", true},
      {"1.2.3-beta.1", true},
      {"1.2.3+build.5", true},
      {"v2.0.1", false},
      {"2.0", false},
      {"02.0.1", false},
      {"2.0.1-", false},
      {"", false},
      {"99999999999999999999.0.0", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(parse_semver(text).has_value(), ok) << text;
  // The "-" and "+" separators belong to neither captured part.
  EXPECT_EQ(parse_semver("1.2.3-rc.1+x")->pre_release, "rc.1");
}

TEST(AppConfig, UrlsAreNormalised) {
  EXPECT_EQ(normalize_url("http://localhost:3000"), "http://localhost:3000/");
  EXPECT_EQ(normalize_url("http://localhost:3000/app"), "http://localhost:3000/app");
  EXPECT_FALSE(normalize_url("localhost:3000").has_value());
  EXPECT_FALSE(normalize_url("not a url").has_value());
}

TEST(AppConfigDeathTest, BadVersionEndsTheProcessWithCode101) {
  // Starting from a copy of the compiled values leaves one bad field, so the exit can be put down
  // to it.
  RawAppConfig raw = compiled_app_config();
  raw.version = "two";
  EXPECT_EXIT(assemble_app_config_or_exit(raw), ::testing::ExitedWithCode(101),
              "configuration failed during creation");
}

TEST(AppConfigDeathTest, BadDevUrlEndsTheProcessWithCode101) {
  RawAppConfig raw = compiled_app_config();
  // The version is still valid, so assembly gets past it to the URL check, whose message contains
  // the matched "URL".
  raw.dev_url = "::";
  EXPECT_EXIT(assemble_app_config_or_exit(raw), ::testing::ExitedWithCode(101), "URL");
}

}  // namespace
}  // namespace quenzo::config
