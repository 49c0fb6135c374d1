/*
 * Checks the offer on the superuser collection, with email as the one identity field, and the 404
 * for a collection that was created without the auth type.
 */
#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

TEST(AuthMethods, OffersPasswordOnAuthCollectionsOnly) {
  testing::ApiHarness api;
  json methods = api.call_json("GET", "/api/collections/_superusers/auth-methods");
  EXPECT_EQ(methods["password"]["enabled"], true);
  EXPECT_EQ(methods["password"]["identityFields"], json({"email"}));
  api.create_collection({{"name", "plain"}});
  EXPECT_EQ(api.call("GET", "/api/collections/plain/auth-methods").status, 404);
}

}  // namespace
}  // namespace qz::api
