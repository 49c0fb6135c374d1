/*
 * Pins the URL rules with tables of inputs and expected results. The path and base tables hold
 * true for an allowed value, which the tests compare with the refusal function returning nothing.
 */
#include "src/cloud/url.h"

#include <gtest/gtest.h>

namespace quenzo {
namespace {

// Covers a base with and without "/pos" and with a trailing slash. "/Restaurant/x" shows that the
// prefix is matched case-sensitively, and "/sync/menu?full=1" that a query is carried over
// unchanged.
TEST(CloudProxyUrl, RestaurantPathsGoAboveThePosEndpoint) {
  struct Case {
    const char* base;
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"https://c.example/api/v1/pos", "/restaurant/settings",
       "https://c.example/api/v1/restaurant/settings"},
      {"https://c.example/api/v1/pos", "/orders/pending",
       "https://c.example/api/v1/pos/orders/pending"},
      {"https://c.example/api/v1/pos/", "/restaurant/x", "https://c.example/api/v1/restaurant/x"},
      {"https://c.example/api", "/restaurant/x", "https://c.example/api/restaurant/x"},
      {"https://c.example/api", "/heartbeat", "https://c.example/api/heartbeat"},
      {"https://c.example/api/v1/pos", "/Restaurant/x",
       "https://c.example/api/v1/pos/Restaurant/x"},
      {"https://c.example/pos", "/sync/menu?full=1", "https://c.example/pos/sync/menu?full=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud_proxy_url(c.base, c.path), c.url) << c.path;
}

// The refused paths come in plain, once-encoded and twice-encoded forms, because the rule looks at
// the decoded text. "/a.b/c..d" must pass: its dots are not a segment of their own.
TEST(CloudPathRule, PathsThatCouldLeaveTheServiceAreRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"/orders/pending", true},
      {"/orders?email=a@b.example", true},  // the query is not a path
      {"/a.b/c..d", true},
      {"orders", false},
      {"", false},
      {"//evil.example/x", false},
      {"/@evil.example", false},
      {"/x/../../admin", false},
      {"/x/%2e%2e/admin", false},
      {"/x/%252e%252e/admin", false},
      {"/x%2f%2fevil", false},
      {"/x\\y", false},
      {"/x%5Cy", false},
      {"/%40evil", false},
  };
  for (const auto& [path, allowed] : cases) {
    EXPECT_EQ(cloud_path_refusal(path) == std::nullopt, allowed) << path;
  }
}

// Plain http passes only with a loopback address, and user info is refused even over https.
TEST(CloudBaseRule, KeyGoesOnlyOverHttpsOrToThisComputer) {
  const std::pair<const char*, bool> cases[] = {
      {"https://c.example/api/v1/pos", true},
      {"http://127.0.0.1:9/pos", true},
      {"http://[::1]:9/pos", true},
      {"http://c.example/pos", false},
      {"https://u@c.example", false},
      {"", false},
      {"c.example/pos", false},
  };
  for (const auto& [base, allowed] : cases) {
    EXPECT_EQ(cloud_base_refusal(base) == std::nullopt, allowed) << base;
  }
  EXPECT_TRUE(same_origin("https://c.example/pos", "https://c.example/other"));
  // The expected host is only the beginning of this one, so the hosts must be compared whole. The
  // next line differs in the port alone: 443 by default against 8443.
  EXPECT_FALSE(same_origin("https://c.example/pos", "https://c.example.evil/x"));
  EXPECT_FALSE(same_origin("https://c.example/pos", "https://c.example:8443/x"));
}

TEST(PercentEncoding, IdsStayOneSegment) {
  EXPECT_EQ(percent_encode_segment("1001"), "1001");
  EXPECT_EQ(percent_encode_segment("a/b c'd\\e?f#"), "a%2Fb%20c%27d%5Ce%3Ff%23");
  // Dots are escaped only when they are the entire text; inside "v1.2" they stay.
  EXPECT_EQ(percent_encode_segment(".."), "%2E%2E");
  EXPECT_EQ(percent_encode_segment("v1.2"), "v1.2");
}

}  // namespace
}  // namespace quenzo
