/*
 * Checks route matching, including encoded slashes, trailing slashes and method mismatches, and
 * then the decoding of queries and malformed escapes.
 */
#include "server/http/router.h"

#include <gtest/gtest.h>

namespace qz::http {
namespace {

TEST(Router, MatchesPatternsAndDecodesParamsAfterSplitting) {
  Router r;
  int hit = 0;
  r.add("GET", "/api/files/{collection}/{record}/{filename}",
        [&](Request&) -> boost::asio::awaitable<Response> { co_return Response{}; });
  r.add("GET", "/api/health",
        [&](Request&) -> boost::asio::awaitable<Response> { co_return Response{}; });
  (void)hit;
  Request req;
  req.method = "GET";
  req.path = "/api/files/docs/r1/..%2F..%2Fdata.db";
  ASSERT_TRUE(r.match(req));
  EXPECT_EQ(req.params["filename"], "../../data.db");  // one segment: never a path
  // Unencoded, the slash splits: six segments against the pattern's five, so the route does not
  // match.
  req.path = "/api/files/docs/r1/../x";
  EXPECT_FALSE(r.match(req));
  req.path = "/api/health/";
  EXPECT_TRUE(r.match(req));
  req.method = "POST";
  EXPECT_FALSE(r.match(req));
}

TEST(Query, DecodesPercentAndPlus) {
  auto q = parse_query("filter=name%20%3D%20%22a%2Bb%22&sort=-created&flag&x=1+2");
  EXPECT_EQ(q["filter"], "name = \"a+b\"");
  EXPECT_EQ(q["sort"], "-created");
  EXPECT_EQ(q["flag"], "");
  EXPECT_EQ(q["x"], "1 2");
  // "zz" is not hex and "%4" lacks its second digit, so both stay unchanged.
  EXPECT_EQ(percent_decode("%zz%4", false), "%zz%4");
}

}  // namespace
}  // namespace qz::http
