/*
 * Drives the collection routes through the harness as a client would, checking who may call them
 * and that a schema change takes effect on the very next request. Each test has a harness of its
 * own, so nothing made in one shows up in the other.
 */
#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

TEST(Collections, AreForSuperusersOnly) {
  testing::ApiHarness api;
  // No token gives 401, while a valid sign-in that is not a superuser gives 403 below.
  EXPECT_EQ(api.call("GET", "/api/collections").status, 401);
  api.create_collection({{"name", "members"}, {"type", "auth"}, {"createRule", ""}});
  api.call_json("POST", "/api/collections/members/records",
                {{"email", "m@quenzo.test"}, {"password", "password-123"}});
  std::string member =
      api.call_json("POST", "/api/collections/members/auth-with-password",
                    {{"identity", "m@quenzo.test"}, {"password", "password-123"}})["token"];
  EXPECT_EQ(api.call("GET", "/api/collections", "", member).status, 403);
  EXPECT_EQ(api.call("POST", "/api/collections", R"({"name":"x"})", member).status, 403);
}

TEST(Collections, ChangesTheSchemaAtRunTime) {
  testing::ApiHarness api;
  std::string root = api.superuser_token();
  json col = api.create_collection({{"name", "shelf"},
                                    {"createRule", ""},
                                    {"viewRule", ""},
                                    {"fields", {{{"name", "label"}, {"type", "text"}}}}});
  json rec = api.call_json("POST", "/api/collections/shelf/records", {{"label", "A"}});
  // The stored fields are sent back with one added, so "label" stays part of the definition and
  // its column keeps its value.
  json fields = col["fields"];
  fields.push_back({{"name", "size"}, {"type", "number"}});
  api.call_json("PATCH", "/api/collections/shelf", {{"name", "shelves"}, {"fields", fields}}, root);
  json again =
      api.call_json("GET", "/api/collections/shelves/records/" + rec["id"].get<std::string>());
  EXPECT_EQ(again["label"], "A");
  // A record older than the number field reads as 0, not null.
  EXPECT_EQ(again["size"], 0);
  EXPECT_EQ(api.call("GET", "/api/collections/shelf/records").status, 404);
  // The two are _superusers and shelves: the rename did not leave a second entry behind.
  EXPECT_EQ(api.call_json("GET", "/api/collections?perPage=100", nullptr, root)["items"].size(),
            2u);
  EXPECT_EQ(api.call("DELETE", "/api/collections/_superusers", "", root).status, 400);
  EXPECT_EQ(api.call("DELETE", "/api/collections/shelves", "", root).status, 204);
  EXPECT_EQ(api.call("GET", "/api/collections/shelves", "", root).status, 404);
}

}  // namespace
}  // namespace qz::api
