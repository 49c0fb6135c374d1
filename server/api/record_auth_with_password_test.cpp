/*
 * Checks who may sign in and what the answer gives away: superusers get in from loopback only,
 * secrets stay out of the record, and failed sign-ins answer 400 without leaking a hash.
 */
#include "server/api/api_test_support.h"
#include "server/auth/jwt.h"
#include "server/core/clock.h"

namespace qz::api {
namespace {

TEST(AuthWithPassword, SuperusersSignInFromLoopbackOnly) {
  testing::ApiHarness api;
  api.ensure_superuser();
  json creds = {{"identity", testing::kRootEmail}, {"password", testing::kRootPassword}};
  // The last argument makes the call come from outside loopback. Even right credentials then get
  // 404, as if the collection did not exist.
  auto remote =
      api.call("POST", "/api/collections/_superusers/auth-with-password", creds.dump(), "", false);
  EXPECT_EQ(remote.status, 404);
  json ok = api.call_json("POST", "/api/collections/_superusers/auth-with-password", creds);
  EXPECT_FALSE(ok["record"].contains("password"));
  EXPECT_FALSE(ok["record"].contains("tokenKey"));
  auto claims = auth::peek_claims(ok["token"]);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["type"], "auth");
  // The token has to last nearly a day: 86000 seconds are 23 h 53 min 20 s.
  EXPECT_GE((*claims)["exp"].get<long long>(), unix_now() + 86000);
}

TEST(AuthWithPassword, RefusesWrongCredentialsWith400) {
  testing::ApiHarness api;
  api.ensure_superuser();
  struct Case {
    json body;
  } cases[] = {{{{"identity", testing::kRootEmail}, {"password", "wrong-password"}}},
               {{{"identity", "nobody@quenzo.test"}, {"password", testing::kRootPassword}}},
               {{{"identity", testing::kRootEmail}}},
               {json::object()}};
  // Only the first case counts as a failed try for the root identity; the missing password is
  // refused before the limiter is asked.
  for (const auto& c : cases) {
    auto r = api.call("POST", "/api/collections/_superusers/auth-with-password", c.body.dump());
    EXPECT_EQ(r.status, 400) << c.body.dump();
    // A bcrypt hash starts with "$2", so this catches a stored hash sent back in an error.
    EXPECT_EQ(r.body.find("password\":\"$2"), std::string::npos);
  }
  EXPECT_EQ(api.call("POST", "/api/collections/nope/auth-with-password", "{}").status, 404);
}

}  // namespace
}  // namespace qz::api
