#include "src/data_server/superuser_login.h"

#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <fstream>

#include "src/data_server/launcher.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

using testing::CannedHttpServer;
using testing::http_response;

HttpClient client() { return std::get<HttpClient>(build_http_client_with_timeout(5)); }

class SuperuserLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qz-su-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / ".quenzo_identity_key") << std::string(64, 'a');
  }
  void TearDown() override {
    set_data_server_port_for_tests(8090);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  SuperuserCredentials credentials_{"pos@quenzo.host", "s3cretPass"};
};

TEST(StatusReason, StandardPhrasesAndUnknownCodes) {
  EXPECT_EQ(status_with_reason(400), "400 Bad Request");
  EXPECT_EQ(status_with_reason(401), "401 Unauthorized");
  EXPECT_EQ(status_with_reason(503), "503 Service Unavailable");
  EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
}

TEST_F(SuperuserLoginTest, NothingListeningIsARequestFailure) {
  testing::LoopbackListener probe;
  set_data_server_port_for_tests(probe.port());
  probe.close();
  auto c = client();
  // Without an answering server the identity check fails first: no password is ever sent.
  auto result = superuser_login(c, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_TRUE(std::get<1>(result).starts_with("superuser auth refused: identity check failed: "));
}

TEST_F(SuperuserLoginTest, ServerWithoutTheKeyGetsNoPassword) {
  CannedHttpServer server(http_response(200, R"({"proof":"00","token":"t"})"));
  set_data_server_port_for_tests(server.port());
  auto c = client();
  auto result = superuser_login(c, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<1>(result),
            "superuser auth refused: the server on 127.0.0.1 does not hold this terminal's data "
            "folder");
  for (const auto& request : server.requests())
    EXPECT_EQ(request.find("s3cretPass"), std::string::npos);
}

TEST_F(SuperuserLoginTest, MissingKeyFileRefusesBeforeAnyRequest) {
  std::filesystem::remove(dir_ / ".quenzo_identity_key");
  auto c = client();
  auto result = superuser_login(c, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<1>(result),
            "superuser auth refused: this terminal's data server key is missing");
}

TEST(HealthWait, ZeroDeadlineSendsNothing) {
  CannedHttpServer server(http_response(200, "{}"));
  set_data_server_port_for_tests(server.port());
  auto c = client();
  EXPECT_FALSE(wait_pocketbase_health(c, 0));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(wait_pocketbase_health(c, 5));
  set_data_server_port_for_tests(8090);
}

TEST(HealthWait, FailingServerIsRetriedUntilTheDeadline) {
  CannedHttpServer server(http_response(503, "{}"));
  set_data_server_port_for_tests(server.port());
  auto c = client();
  EXPECT_FALSE(wait_pocketbase_health(c, 1));
  EXPECT_GE(server.requests().size(), 2u);
  set_data_server_port_for_tests(8090);
}

}  // namespace
}  // namespace quenzo
