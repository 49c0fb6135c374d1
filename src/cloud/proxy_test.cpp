/*
 * Checks cloud_request through real HTTP exchanges with a loopback service on this machine. The
 * fixture gives each test its own folder for the link's files and a service that picks its answer
 * by the end of the request path. A test usually stores a link, sends a request, then compares the
 * reply and what the service recorded. The timeout rule depends on the path alone, so it is tested
 * without the fixture.
 */
#include "src/cloud/proxy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "src/cloud/test_services.h"

namespace quenzo {
namespace {

using testing::LoopbackHttp;

class CloudRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test programs running at the same time apart, and the counter does the
    // same for tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           fmt::format("qz-cloud-proxy-{}-{}", ::getpid(), ++counter);
    std::filesystem::create_directories(dir_ / "data");
    files_ = {dir_ / "data", dir_ / "user" / "cloud_key"};
    server_.value = true;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A failed ASSERT leaves only this helper; the calling test goes on with whatever link was
  // stored before.
  void link(const std::string& base, bool enabled = true, const std::string& key = "K-1") {
    // The tests move the link freely: a member's grant stands granted.
    const CloudAddressCheck granted = [] { return std::optional<std::string>(); };
    ASSERT_EQ(set_cloud_config(&server_, files_, base, key, enabled, granted), std::nullopt);
  }
  // On an error the test is marked failed and null comes back; indexing that null with a key
  // yields null instead of throwing, so the remaining checks still run.
  nlohmann::json ok(std::string_view method, std::string_view path,
                    const nlohmann::json& body = nullptr) {
    auto reply = cloud_request(&server_, files_, method, path, body);
    if (auto* error = std::get_if<std::string>(&reply)) {
      ADD_FAILURE() << *error;
      return nullptr;
    }
    return std::get<nlohmann::json>(reply);
  }
  std::string failure(std::string_view method, std::string_view path) {
    auto reply = cloud_request(&server_, files_, method, path, nullptr);
    // The placeholder matches no error text, so an unexpected success shows up as a plain
    // mismatch.
    return reply.index() == 1 ? std::get<1>(reply) : "<success>";
  }

  std::filesystem::path dir_;
  CloudFiles files_;
  ServerMode server_;
  LoopbackHttp service_{[](const httplib::Request& r) -> LoopbackHttp::Answer {
    if (r.path.ends_with("/missing")) return {404, "no such page", "text/plain"};
    if (r.path.ends_with("/empty")) return {204, ""};
    if (r.path.ends_with("/list")) return {200, "[]"};
    // The byte 0xE9 is a letter in ISO-8859-1 but not valid UTF-8 on its own, so this body has to
    // be decoded before it can be parsed as JSON.
    if (r.path.ends_with("/latin1"))
      return {200, "{\"name\":\"Caf\xE9\"}", "application/json; charset=ISO-8859-1"};
    if (r.path.ends_with("/latin1-text"))
      return {200, "cr\xE8me", "text/plain; charset=\"latin1\""};
    if (r.path.ends_with("/undeclared")) return {200, "caf\xC3\xA9 \xFF", "text/plain"};
    if (r.path.ends_with("/unknown-set"))
      return {200, "caf\xC3\xA9", "text/plain; charset=x-nothing"};
    return {200, R"({"fine":true})"};
  }};
};

TEST_F(CloudRequestTest, SendsTheKeyHeadersAndAnswersAnyStatus) {
  link(service_.url() + "/api/v1/pos");
  auto reply = ok("patch", "/orders/7", {{"status", "ready"}});
  EXPECT_EQ(reply, (nlohmann::json{{"status", 200}, {"body", {{"fine", true}}}}));
  const auto seen = service_.seen().back();
  EXPECT_EQ(seen.method, "PATCH");
  EXPECT_EQ(seen.target, "/api/v1/pos/orders/7");
  EXPECT_EQ(seen.header("Authorization"), "Bearer K-1");
  EXPECT_EQ(seen.header("X-Api-Key"), "K-1");
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("Content-Type"), "application/json");
  EXPECT_EQ(seen.body, R"({"status":"ready"})");

  EXPECT_EQ(ok("GET", "/restaurant/settings")["status"], 200);
  // The base ends in /pos, yet this path takes the place of that segment instead of following it:
  // /api/v1/pos gives /api/v1/restaurant/settings.
  EXPECT_EQ(service_.seen().back().target, "/api/v1/restaurant/settings");
  EXPECT_EQ(ok("GET", "/missing"), (nlohmann::json{{"status", 404}, {"body", "no such page"}}));
  EXPECT_EQ(ok("DELETE", "/empty"), (nlohmann::json{{"status", 204}, {"body", nullptr}}));
  EXPECT_EQ(ok("GET", "/list")["body"], nlohmann::json::array());
  EXPECT_EQ(service_.seen().back().header("Content-Type"), "");
}

// The body is read in the character set the answer declares, UTF-8 when it declares none or
// one unknown here; what cannot be decoded becomes U+FFFD, never invalid text.
TEST_F(CloudRequestTest, DecodesTheBodyByItsDeclaredCharacterSet) {
  link(service_.url() + "/pos");
  const struct {
    const char* path;
    nlohmann::json body;
  } cases[] = {
      {"/latin1", {{"name", "Caf\xC3\xA9"}}},
      {"/latin1-text", "cr\xC3\xA8me"},
      {"/undeclared", "caf\xC3\xA9 \xEF\xBF\xBD"},
      {"/unknown-set", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ok("GET", c.path)["body"], c.body) << c.path;
}

TEST_F(CloudRequestTest, RefusalsSendNothing) {
  EXPECT_EQ(failure("GET", "/x"), "Cloud integration is disabled.");
  link(service_.url() + "/pos", false);
  EXPECT_EQ(failure("GET", "/x"), "Cloud integration is disabled.");
  link("", true);
  EXPECT_EQ(failure("GET", "/x"), "Cloud integration is not configured.");
  link(service_.url() + "/pos");
  // The method is upper-cased before it is checked, so the message names HEAD, just as "patch"
  // goes out as PATCH.
  EXPECT_EQ(failure("head", "/x"), "Unsupported HTTP method: HEAD");
  EXPECT_EQ(failure("GET", "/../admin"), "The cloud path is not allowed: /../admin");
  EXPECT_EQ(failure("GET", "x"), "The cloud path must start with \"/\": x");
  ServerMode client;
  EXPECT_EQ(std::get<1>(cloud_request(&client, files_, "GET", "/x", nullptr)),
            "cloud_request is only available on the server terminal.");
  // The last link stored is valid and points at this service, so an empty record shows that the
  // checks came before any sending.
  EXPECT_TRUE(service_.seen().empty());
}

// The file is written directly, past set_cloud_config, so the refusal has to come when the stored
// link is used. The temporary stream closes at the end of its statement, before the request reads
// the file.
TEST_F(CloudRequestTest, HandEditedPlainHttpBaseNeverGetsTheKey) {
  std::ofstream(files_.data_root / "cloud_config.json")
      << R"({"base_url":"http://cloud.example/pos","api_key":"clear","enabled":true})";
  EXPECT_EQ(failure("GET", "/x"),
            "The cloud base URL must start with https:// (plain http:// only for this computer).");
}

TEST_F(CloudRequestTest, UnreachableServiceIsARequestFailure) {
  int port = 0;
  {
    // The service ends with this block, leaving a port where nothing listens, so the connection
    // fails.
    LoopbackHttp gone{[](const httplib::Request&) { return LoopbackHttp::Answer{}; }};
    port = gone.port();
  }
  link(fmt::format("http://127.0.0.1:{}/pos", port));
  EXPECT_TRUE(failure("GET", "/x").starts_with("cloud request failed: ")) << failure("GET", "/x");
}

TEST(CloudRequestTimeout, LongCallsForCatalogueAndRestaurantPaths) {
  EXPECT_EQ(cloud_request_timeout_seconds("/sync/menu"), 60u);
  EXPECT_EQ(cloud_request_timeout_seconds("/restaurant/settings"), 60u);
  // The prefix is case-sensitive, so /Sync/ gets the short timeout.
  EXPECT_EQ(cloud_request_timeout_seconds("/Sync/menu"), 15u);
  EXPECT_EQ(cloud_request_timeout_seconds("/orders/pending"), 15u);
}

}  // namespace
}  // namespace quenzo
