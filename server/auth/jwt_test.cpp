/*
 * Exercises token signing, checking and encoding, and password hashing too. The tests hand
 * verify_token a fixed current time, so expiry does not depend on the clock.
 */
#include "server/auth/jwt.h"

#include <gtest/gtest.h>

#include "server/auth/password.h"

namespace qz::auth {
namespace {

const nlohmann::json kClaims = {
    {"id", "abc"}, {"collectionId", "c1"}, {"type", "auth"}, {"exp", 2000}};

TEST(Jwt, VerifiesItsOwnTokensOnlyWithTheSameKeyBeforeExpiry) {
  std::string token = sign_token(kClaims, "key-1");
  EXPECT_TRUE(verify_token(token, "key-1", 1999));
  EXPECT_FALSE(verify_token(token, "key-2", 1999));
  // A token is already expired at the very second named by "exp".
  EXPECT_FALSE(verify_token(token, "key-1", 2000));
  EXPECT_EQ(peek_claims(token)->at("id"), "abc");
}

TEST(Jwt, RefusesTamperedAndForeignAlgorithms) {
  std::string token = sign_token(kClaims, "key");
  auto dot = token.find('.');
  auto dot2 = token.find('.', dot + 1);
  nlohmann::json forged = kClaims;
  forged["id"] = "admin";
  // Swaps in a new body but keeps the original head and signature, so only the HMAC comparison can
  // catch it.
  std::string tampered = token.substr(0, dot + 1) + base64url(forged.dump()) + token.substr(dot2);
  EXPECT_FALSE(verify_token(tampered, "key", 0));

  // The trailing dot leaves an empty signature but still makes three parts, so the refusal comes
  // from the algorithm check.
  std::string none =
      base64url(R"({"alg":"none","typ":"JWT"})") + "." + base64url(kClaims.dump()) + ".";
  EXPECT_FALSE(peek_claims(none));
  EXPECT_FALSE(verify_token(none, "key", 0));
  for (const char* junk : {"", "a.b", "a.b.c.d", "!!.??.xx"})
    EXPECT_FALSE(verify_token(junk, "key", 0)) << junk;
}

TEST(Jwt, Base64UrlRoundTrips) {
  // Lengths 0 to 4 cover every padding case. The last string encodes with '_' and holds a NUL,
  // hence its explicit length.
  for (std::string s :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\xff\xfe\x00\x01", 4)})
    EXPECT_EQ(base64url_decode(base64url(s)), s);
  EXPECT_FALSE(base64url_decode("a+b"));
}

TEST(Password, HashesWithBcryptAndVerifies) {
  std::string hash = hash_password("correct horse");
  EXPECT_EQ(hash.rfind("$2b$", 0), 0u);
  EXPECT_NE(hash, hash_password("correct horse"));  // salted
  EXPECT_TRUE(verify_password("correct horse", hash));
  EXPECT_FALSE(verify_password("correct horsE", hash));
  // Both stored values are shorter than the 20 characters verify_password demands.
  EXPECT_FALSE(verify_password("anything", ""));
  EXPECT_FALSE(verify_password("anything", "*0"));
}

}  // namespace
}  // namespace qz::auth
