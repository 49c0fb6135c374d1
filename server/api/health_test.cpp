/*
 * Pins the whole health body by comparing complete JSON values, and checks that a path no route
 * serves still gets a JSON 404 with a message.
 */
#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

TEST(Health, AnswersHealthyAndUnknownRoutesAnswer404) {
  testing::ApiHarness api;
  EXPECT_EQ(api.call_json("GET", "/api/health"),
            json({{"code", 200}, {"message", "API is healthy."}, {"data", json::object()}}));
  auto missing = api.call("GET", "/api/nothing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(json::parse(missing.body)["message"], "The requested resource wasn't found.");
}

}  // namespace
}  // namespace qz::api
