/*
 * Runs the superuser sign-in and the health wait against small loopback servers with prepared
 * answers. The fixture writes a known identity key; a test points the process-wide data server
 * port at its own server, calls the function, then looks at the result and often at the raw
 * requests the server kept. proving_server() plays a server that holds the fixture's key, which
 * lets a test get past the identity check.
 */
#include "src/data_server/superuser_login.h"

#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "src/core/hex.h"
#include "src/data_server/launcher.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

using testing::CannedHttpServer;
using testing::http_response;

HttpClient client() { return std::get<HttpClient>(build_http_client_with_timeout(5)); }

// Gives each test a folder with a key of 64 hex digits (32 bytes of 0xAA), and puts the port back
// to 8090 afterwards, since that setting outlives the test.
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
  // Closing the listener leaves a port on which nothing should answer; its number has to be read
  // before this.
  probe.close();
  auto c = client();
  // Without an answering server the identity check fails first: no password is ever sent.
  auto result = superuser_login(c, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_TRUE(std::get<1>(result).starts_with("superuser auth refused: identity check failed: "));
}

TEST_F(SuperuserLoginTest, ServerWithoutTheKeyGetsNoPassword) {
  // Answers with 200, a proof and a token, so a login that skipped the identity check would
  // succeed here. The proof "00" fails on length alone: 2 digits against 64.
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
  // No server is started: the key is read before anything is sent, so the error is about the key
  // and not the connection.
  std::filesystem::remove(dir_ / ".quenzo_identity_key");
  auto c = client();
  auto result = superuser_login(c, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<1>(result),
            "superuser auth refused: this terminal's data server key is missing");
}

// A data server that holds the test's key: it proves it to each identity check and answers the
// sign-in with `sign_in`.
std::function<std::string(const std::string&)> proving_server(std::string sign_in) {
  return [sign_in = std::move(sign_in)](const std::string& request) {
    // The space after the path makes this match the whole path; any other request is taken as the
    // sign-in.
    if (!request.starts_with("POST /api/quenzo/identify ")) return sign_in;
    // The body follows the blank line that ends the headers, and the two line ends found there
    // take 4 characters.
    const auto body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
    const std::string challenge = body.at("challenge");
    const std::string key(32, '\xAA');  // the 64 hex "a" of the key file
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int mac_len = 0;
    // Signs the challenge as the hex text it received, just as the identity check does on its
    // side.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac, &mac_len);
    return http_response(200, nlohmann::json{{"proof", to_hex(mac, mac_len)}}.dump());
  };
}

TEST_F(SuperuserLoginTest, AnswersOfTheSignInOnceTheServerIsProven) {
  const struct {
    const char* name;
    std::string answer;
    std::size_t index;  // 0: the token, 1: the error text
    std::string text;
  } cases[] = {
      {"token", http_response(200, R"({"token":"tok-1","record":{}})"), 0, "tok-1"},
      {"empty token", http_response(200, R"({"token":""})"), 0, ""},
      {"refused", http_response(400, R"({"message":"Failed to authenticate."})"), 1,
       "superuser auth returned HTTP 400 Bad Request"},
      {"token a number", http_response(200, R"({"token":7})"), 1,
       "superuser auth response missing token"},
      {"no token", http_response(200, R"({"record":{}})"), 1,
       "superuser auth response missing token"},
  };
  for (const auto& c : cases) {
    // A new server for each row, so that its request list starts empty and the count of 2 below
    // holds.
    CannedHttpServer server(proving_server(c.answer));
    set_data_server_port_for_tests(server.port());
    auto http = client();
    const auto result = superuser_login(http, credentials_, dir_);
    ASSERT_EQ(result.index(), c.index) << c.name;
    EXPECT_EQ(c.index == 0 ? std::get<0>(result) : std::get<1>(result), c.text) << c.name;
    // The identity check is request 0 and the sign-in request 1.
    ASSERT_EQ(server.requests().size(), 2u) << c.name;
    const std::string& sign_in = server.requests()[1];
    EXPECT_TRUE(sign_in.starts_with("POST /api/collections/_superusers/auth-with-password "))
        << c.name;
    EXPECT_TRUE(sign_in.ends_with(R"({"identity":"pos@quenzo.host","password":"s3cretPass"})"))
        << c.name;
  }
}

TEST_F(SuperuserLoginTest, ASignInAnswerThatIsNotJsonIsAParseError) {
  CannedHttpServer server(proving_server(http_response(200, "<html>busy</html>")));
  set_data_server_port_for_tests(server.port());
  auto http = client();
  const auto result = superuser_login(http, credentials_, dir_);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_TRUE(std::get<1>(result).starts_with("superuser auth parse error: "))
      << std::get<1>(result);
}

TEST(HealthWait, ZeroDeadlineSendsNothing) {
  CannedHttpServer server(http_response(200, "{}"));
  set_data_server_port_for_tests(server.port());
  auto c = client();
  // The deadline is checked before the first request, so none is sent. The empty list has to be
  // checked before the next wait, which does send one.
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
  // With tries half a second apart, one second leaves room for one at the start and one at about
  // 0.5 seconds.
  EXPECT_GE(server.requests().size(), 2u);
  set_data_server_port_for_tests(8090);
}

}  // namespace
}  // namespace quenzo
