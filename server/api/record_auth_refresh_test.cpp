/*
 * Walks one member through sign-up, sign-in, refresh and a password change, and tells apart the
 * two refusals: 401 when the token itself is no good, 403 when it is valid but belongs to another
 * collection.
 */
#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

TEST(AuthRefresh, RenewsValidTokensAndAnswers401ForOthers) {
  testing::ApiHarness api;
  // The empty create rule lets the sign-up below go without a token, and the update rule lets
  // members change their own record, which the password change needs.
  api.create_collection({{"name", "members"},
                         {"type", "auth"},
                         {"createRule", ""},
                         {"updateRule", "id = @request.auth.id"}});
  json user = api.call_json("POST", "/api/collections/members/records",
                            {{"email", "ann@quenzo.test"}, {"password", "password-123"}});
  std::string token =
      api.call_json("POST", "/api/collections/members/auth-with-password",
                    {{"identity", "ann@quenzo.test"}, {"password", "password-123"}})["token"];
  // The token goes with the "Bearer " prefix here and bare in the PATCH below; both forms have to
  // work.
  json refreshed =
      api.call_json("POST", "/api/collections/members/auth-refresh", nullptr, "Bearer " + token);
  EXPECT_EQ(refreshed["record"]["id"], user["id"]);
  EXPECT_EQ(api.call("POST", "/api/collections/members/auth-refresh").status, 401);
  EXPECT_EQ(api.call("POST", "/api/collections/members/auth-refresh", "", "garbage").status, 401);
  // A superuser token does not refresh a member session.
  EXPECT_EQ(
      api.call("POST", "/api/collections/members/auth-refresh", "", api.superuser_token()).status,
      403);
  // A new password revokes the old tokens.
  api.call_json("PATCH", "/api/collections/members/records/" + user["id"].get<std::string>(),
                {{"password", "password-456"}}, token);
  EXPECT_EQ(api.call("POST", "/api/collections/members/auth-refresh", "", token).status, 401);
}

}  // namespace
}  // namespace qz::api
