/*
 * Runs the record routes through a whole life of one record and then through a table of refusals.
 * The fixture's two collections stand for the two extremes, one open to callers without a token
 * and one closed to them.
 */
#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

// "locked" is created without any rules, which shuts out everyone but superusers; "items" is open,
// so its tests need no token.
class RecordCrud : public ::testing::Test {
 protected:
  testing::ApiHarness api;
  void SetUp() override {
    api.create_open_collection(
        "items", {{{"name", "title"}, {"type", "text"}}, {{"name", "qty"}, {"type", "number"}}});
    api.create_collection(
        {{"name", "locked"}, {"fields", {{{"name", "title"}, {"type", "text"}}}}});
  }
};

TEST_F(RecordCrud, CreatesViewsListsUpdatesAndDeletes) {
  json made =
      api.call_json("POST", "/api/collections/items/records", {{"title", "Tea"}, {"qty", "2"}});
  std::string id = made["id"];
  // The quantity was sent as the text "2" and comes back as a number.
  EXPECT_EQ(made["qty"], 2);
  EXPECT_EQ(made["collectionName"], "items");
  EXPECT_EQ(api.call_json("GET", "/api/collections/items/records/" + id)["title"], "Tea");
  json page = api.call_json("GET", "/api/collections/items/records?perPage=5000&fields=id");
  // The page size of 5000 asked for is cut to 1000 rather than refused.
  EXPECT_EQ(page["perPage"], 1000);
  EXPECT_EQ(page["items"], json({{{"id", id}}}));
  // A "+" after the field name adds to the stored value: 2 + 3 = 5.
  EXPECT_EQ(api.call_json("PATCH", "/api/collections/items/records/" + id, {{"qty+", 3}})["qty"],
            5);
  EXPECT_EQ(api.call("DELETE", "/api/collections/items/records/" + id).status, 204);
  EXPECT_EQ(api.call("GET", "/api/collections/items/records/" + id).status, 404);
  // A repeated delete is not a silent success.
  EXPECT_EQ(api.call("DELETE", "/api/collections/items/records/" + id).status, 404);
}

// Whatever the cause, an error body has to carry the status, a message text and a data object. The
// filter `nope%3D1` decodes to `nope=1` and fails on the unknown field, as the sort does.
TEST_F(RecordCrud, AnswersTheReferenceErrorShapes) {
  struct Case {
    const char* method;
    const char* target;
    const char* body;
    int status;
  } cases[] = {
      {"POST", "/api/collections/items/records", R"({"colour":"red"})", 400},
      {"POST", "/api/collections/items/records", "{broken", 400},
      {"GET", "/api/collections/nope/records", "", 404},
      {"GET", "/api/collections/items/records?filter=nope%3D1", "", 400},
      {"GET", "/api/collections/items/records?sort=nope", "", 400},
      {"GET", "/api/collections/locked/records", "", 403},
      {"POST", "/api/collections/locked/records", R"({"title":"x"})", 403},
      {"PATCH", "/api/collections/items/records/missing", R"({"title":"x"})", 404},
  };
  for (const auto& c : cases) {
    auto r = api.call(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << r.body;
    json body = json::parse(r.body);
    EXPECT_EQ(body["status"], c.status);
    EXPECT_TRUE(body["message"].is_string());
    EXPECT_TRUE(body["data"].is_object());
  }
  // The same list opens for a superuser, so the 403 above came from the access rules.
  EXPECT_EQ(api.call("GET", "/api/collections/locked/records", "", api.superuser_token()).status,
            200);
}

}  // namespace
}  // namespace qz::api
