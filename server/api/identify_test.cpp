/*
 * Checks the identity proof from both ends: the test reads the key file in the data folder,
 * computes the HMAC itself and compares its hex with the route's answer, then sends bodies that
 * the route must refuse.
 */
#include "server/api/api_test_support.h"
#include "server/auth/jwt.h"
#include "server/core/atomic_file.h"

namespace qz::api {
namespace {

TEST(Identify, ProvesTheKeyOfTheDataFolder) {
  testing::ApiHarness api;
  std::string hex_key = read_file(api.store().dir() / ".quenzo_identity_key");
  ASSERT_EQ(hex_key.size(), 64u);
  std::string key;
  // Two hex digits make one byte, so the 64 characters give a key of 32 bytes.
  for (std::size_t i = 0; i < 64; i += 2)
    key.push_back(static_cast<char>(std::stoi(hex_key.substr(i, 2), nullptr, 16)));
  std::string challenge = "a-random-challenge-of-enough-length";
  std::string expected;
  for (unsigned char c : auth::hmac_sha256(key, challenge)) {
    static const char* kHex = "0123456789abcdef";
    expected += kHex[c >> 4];
    expected += kHex[c & 15];
  }
  EXPECT_EQ(api.call_json("POST", "/api/quenzo/identify", {{"challenge", challenge}})["proof"],
            expected);
  // 257 is one past the longest challenge allowed. The number has 17 digits and would be long
  // enough as text, so it is refused for its type.
  for (json bad : {json{{"challenge", "short"}}, json{{"challenge", std::string(257, 'x')}},
                   json{{"other", 1}}, json{{"challenge", 12345678901234567}}})
    api.call_json("POST", "/api/quenzo/identify", bad, "", 400);
}

}  // namespace
}  // namespace qz::api
