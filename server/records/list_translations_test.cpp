// Kept translations of list filters must answer exactly as translating afresh would: per caller
// (what they may not filter on) and per schema (a field gone is unknown at once).
#include <gtest/gtest.h>

#include "server/api/api_test_support.h"

namespace qz::records {
namespace {

using api::testing::ApiHarness;

TEST(ListTranslations, AKeptFilterHoldsOnlyForCallersWhoMayNameItsFields) {
  ApiHarness api;
  std::string root = api.superuser_token();
  api.create_collection({{"name", "members"},
                         {"type", "auth"},
                         {"listRule", ""},
                         {"createRule", ""},
                         {"fields", {{{"name", "label"}, {"type", "text"}}}}});
  api.call_json("POST", "/api/collections/members/records",
                {{"email", "nadia@quenzo.test"},
                 {"password", "member-pass-1"},
                 {"passwordConfirm", "member-pass-1"},
                 {"label", "x"}});
  const std::string by_email =
      "/api/collections/members/records?filter=" + std::string("email%3D%22nadia%40quenzo.test%22");
  const std::string by_label = "/api/collections/members/records?filter=label%3D%22x%22";

  // Each twice: the second answer comes from the kept translation.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(api.call_json("GET", by_label, nullptr, root)["totalItems"], 1) << round;
    EXPECT_EQ(api.call_json("GET", by_label)["totalItems"], 1) << round;
    EXPECT_EQ(api.call_json("GET", by_email, nullptr, root)["totalItems"], 1) << round;
    // Addresses are not answered to others, so they cannot filter on them either.
    EXPECT_EQ(api.call("GET", by_email).status, 400) << round;
  }

  // The field dropped: the same filter is unknown at once.
  api.call_json("PATCH", "/api/collections/members", {{"fields", json::array()}}, root);
  EXPECT_EQ(api.call("GET", by_label, "", root).status, 400);
}

}  // namespace
}  // namespace qz::records
