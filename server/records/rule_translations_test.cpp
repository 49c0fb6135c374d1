// Kept translations of API rules must decide exactly as translating afresh would: a rule reads
// the caller and the request, so a translation made for one caller is never another's.
#include <gtest/gtest.h>

#include "server/api/api_test_support.h"

namespace qz::records {
namespace {

using api::testing::ApiHarness;

class RuleTranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = api.superuser_token();
    api.create_collection({{"name", "members"},
                           {"type", "auth"},
                           {"createRule", ""},
                           {"fields", {{{"name", "label"}, {"type", "text"}}}}});
    api.create_collection(
        {{"name", "notes"},
         {"createRule", "@request.auth.label = \"chef\" && @request.body.kind = \"open\""},
         {"fields", {{{"name", "kind"}, {"type", "text"}}}}});
    chef = member("nadia@quenzo.test", "chef");
    waiter = member("karim@quenzo.test", "waiter");
  }

  std::string member(const std::string& email, const std::string& label) {
    api.call_json("POST", "/api/collections/members/records",
                  {{"email", email},
                   {"password", "member-pass-1"},
                   {"passwordConfirm", "member-pass-1"},
                   {"label", label}});
    return api.call_json("POST", "/api/collections/members/auth-with-password",
                         {{"identity", email}, {"password", "member-pass-1"}})["token"];
  }

  bool creates(const std::string& kind, const std::string& token) {
    return api.call("POST", "/api/collections/notes/records", json{{"kind", kind}}.dump(), token)
               .status == 200;
  }

  ApiHarness api;
  std::string root, chef, waiter;
};

TEST_F(RuleTranslationsTest, AKeptRuleDecidesForEachCallerAndBodyAsAFreshOne) {
  // Each caller in turn, twice, so that every decision after the first round comes from a
  // kept translation, made for another caller or body in between.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(creates("open", chef)) << round;
    EXPECT_FALSE(creates("open", waiter)) << round;
    EXPECT_FALSE(creates("closed", chef)) << round;
    EXPECT_FALSE(creates("open", "")) << round;
    EXPECT_TRUE(creates("open", chef)) << round;
  }
}

TEST_F(RuleTranslationsTest, AChangedRuleIsTranslatedAgain) {
  EXPECT_TRUE(creates("open", chef));
  EXPECT_FALSE(creates("open", waiter));
  api.call_json(
      "PATCH", "/api/collections/notes",
      {{"createRule", "@request.auth.label = \"waiter\" && @request.body.kind = \"open\""}}, root);
  EXPECT_FALSE(creates("open", chef));
  EXPECT_TRUE(creates("open", waiter));
}

}  // namespace
}  // namespace qz::records
