/*
 * Tests serving from the whole request down to its single steps. A fixture builds a small asset
 * table in memory and records the log lines of each request; the tests without the fixture cover a
 * table with no root page and call the path, key and content type functions directly. Distinct
 * page bodies show which entry answered, since the response does not name it.
 */
#include "src/config/serve_asset_request.h"

#include <gtest/gtest.h>

#include "src/config/asset_table_builder.h"

namespace quenzo::config {
namespace {

using namespace std::string_literals;

// Has no trailing "/", so a request path is appended with its own.
constexpr char kOrigin[] = "quenzo://app";

// Each page opens with a doctype followed by a space or ">", which the sniffer takes for HTML even
// when the requested path has no extension.
const std::string kRootPage = "<!DOCTYPE html><title>root</title>";
const std::string kTillPage = "<!DOCTYPE html><title>till</title>";
const std::string kOrdersPage = "<!DOCTYPE html><title>orders</title>";
const std::string kOrderViewPage = "<!DOCTYPE html><title>order view</title>";
const std::string kNotFoundPage = "<!DOCTYPE html><title>404</title>";
// Matches no signature, so its type has to come from the .txt extension.
const std::string kRouteData = "1:HL[\"/assets/app.css\"]";
const std::string kPhoto = "\xFF\xD8\xFF\xE0 photo bytes"s;
// The s suffix is needed for the zero bytes; without it the string would end after "wOF2".
const std::string kFont = "wOF2\x00\x01\x00\x00 font"s;
const std::string kScript = "import{a}from\"./b.js\";";
// "<svg" is not among the HTML openings, so only the .svg extension can type this body.
const std::string kIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";
// Opens with "<p>", which the sniffer would call HTML, so it proves that .svg paths are not
// sniffed.
const std::string kHtmlSvg = "<p>an svg that sniffs as HTML</p>";
const std::string kStyle = "body{margin:0}";

// Keys start with "/" and hold decoded text: "/a b.txt" is what the request "/a%20b.txt" must
// find. The last entry holds a lone 0xE9 byte, which is not valid UTF-8.
std::vector<AssetFile> fixture_files() {
  return {
      {"/index.html", kRootPage},
      {"/pos/index.html", kTillPage},
      {"/pos/index.txt", kRouteData},
      {"/orders/index.html", kOrdersPage},
      {"/orders/view/index.html", kOrderViewPage},
      {"/404.html", kNotFoundPage},
      {"/404/index.html", kNotFoundPage},
      {"/hero/01.jpg", kPhoto},
      {"/fonts/poppins.woff2", kFont},
      {"/assets/app.js", kScript},
      {"/assets/app.css", kStyle},
      {"/icon.svg", kIcon},
      {"/odd.svg", kHtmlSvg},
      {"/caf\xC3\xA9.txt", "menu"},
      {"/a b.txt", "spaced"},
      {"/bad.html", "<p>caf\xE9</p>"},
  };
}

class ServeAssetRequest : public ::testing::Test {
 protected:
  ServeAssetRequest() : built_(build_asset_table(fixture_files(), 5)) {}

  // Takes a path that is still percent-encoded. The recorded lines are cleared first, so lines_
  // describes only the latest request.
  AssetResponse serve(const std::string& path) {
    lines_.clear();
    return serve_asset_request(
        built_.table(), kOrigin + path, kOrigin,
        [this](LogLevel level, std::string_view line) { lines_.emplace_back(level, line); });
  }

  static std::string header(const AssetResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
      if (n == name) return v;
    }
    // Tells an absent header apart from one with an empty value.
    return "(none)";
  }

  BuiltAssetTable built_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

TEST_F(ServeAssetRequest, AnswersByTheLookupOrder) {
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  // Several rows expect the root page with status 200, because a path that matches nothing ends at
  // index.html and is not an error. "/Pos/index.html" does so because keys compare with letter
  // case.
  const Case cases[] = {
      {"", kRootPage, "text/html"},
      {"/", kRootPage, "text/html"},
      {"/index.html", kRootPage, "text/html"},
      {"/pos", kTillPage, "text/html"},
      {"/pos/", kTillPage, "text/html"},
      {"/pos/index.html", kTillPage, "text/html"},
      {"/orders/view", kOrderViewPage, "text/html"},
      {"/orders/view/", kOrderViewPage, "text/html"},
      {"/404", kNotFoundPage, "text/html"},
      {"/pos/index.txt", kRouteData, "text/plain"},
      {"/pos/index.txt?x=1#y", kRouteData, "text/plain"},
      {"/pos/index.txt#y?x=1", kRouteData, "text/plain"},
      {"/pos?tab=2", kTillPage, "text/html"},
      {"/pos%3Fx", kRootPage, "text/html"},  // an encoded "?" is part of the path
      // a missing script is the root page, typed by its body, not by ".js"
      {"/missing.js", kRootPage, "text/html"},
      {"/nothing-here", kRootPage, "text/html"},
      {"/Pos/index.html", kRootPage, "text/html"},
      {"/hero/01.jpg", kPhoto, "image/jpeg"},
      {"/hero%2F01.jpg", kPhoto, "image/jpeg"},
      {"/hero%2f01.jpg", kPhoto, "image/jpeg"},
      {"/hero%5C01.jpg", kPhoto, "image/jpeg"},
      {"//hero//./01.jpg", kPhoto, "image/jpeg"},
      {"/hero/../hero/01.jpg", kRootPage, "text/html"},  // ".." stays a segment
      {"/fonts/poppins.woff2", kFont, "application/font-woff"},
      {"/assets/app.js", kScript, "text/javascript"},
      {"/assets/app.css", kStyle, "text/css"},
      {"/icon.svg", kIcon, "image/svg+xml"},
      {"/odd.svg", kHtmlSvg, "image/svg+xml"},  // never sniffed
      {"/caf%C3%A9.txt", "menu", "text/plain"},
      {"/a%20b.txt", "spaced", "text/plain"},
      {"/caf%E9.txt", kRootPage, "text/html"},  // invalid UTF-8 becomes U+FFFD: no such key
      // invalid UTF-8 in a stored page is replaced
      {"/bad.html", "<p>caf\xEF\xBF\xBD</p>", "text/html"},
      {"/bad", "<p>caf\xEF\xBF\xBD</p>", "text/html"},
  };
  for (const auto& c : cases) {
    AssetResponse r = serve(c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    // For a fallback the type must fit the body sent: "/missing.js" gets the root page, whose
    // doctype outranks the extension.
    EXPECT_EQ(header(r, "Content-Type"), c.type) << c.path;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), kOrigin) << c.path;
    EXPECT_EQ(header(r, "Content-Security-Policy"), "(none)") << c.path;
    // Exactly two headers, so one added to every response fails here even if no other check names
    // it.
    EXPECT_EQ(r.headers.size(), 2u) << c.path;
  }
}

TEST_F(ServeAssetRequest, LogsEachFallbackAtDebugLevel) {
  // Misses all three candidates before the root page, so one line is expected for each step, and
  // each names the path first asked for.
  serve("/nothing-here");
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LogLevel::Debug, "Asset `nothing-here` not found; fallback to nothing-here.html"},
      {LogLevel::Debug, "Asset `nothing-here` not found; fallback to nothing-here/index.html"},
      {LogLevel::Debug, "Asset `nothing-here` not found; fallback to index.html"},
  };
  EXPECT_EQ(lines_, expected);

  serve("/pos");
  // "/pos" misses twice, as "/pos" and "/pos.html", and the third lookup finds the page without
  // another line.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1].second, "Asset `pos` not found; fallback to pos/index.html");

  serve("/pos/index.html");
  // A direct hit logs nothing.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ServeAssetRequest, UrlOutsideTheOriginAsksForTheRootPage) {
  // The rows cover a foreign scheme, a longer host that starts with the same letters, an empty URL
  // and a bare path without an origin.
  for (const char* url : {"https://example.invalid/pos/index.html", "quenzo://application/pos", "",
                          "pos/index.html"}) {
    // The empty log is allowed: serving tests it before each call.
    AssetResponse r = serve_asset_request(built_.table(), url, kOrigin, {});
    EXPECT_EQ(r.body, kRootPage) << url;
  }
  // Scheme and host match in any letter case, while "/pos" itself is still compared exactly.
  AssetResponse r = serve_asset_request(built_.table(), "QUENZO://APP/pos", kOrigin, {});
  EXPECT_EQ(r.body, kTillPage);
}

TEST_F(ServeAssetRequest, StreamThatDoesNotDecodeFallsThrough) {
  // Uses a table of its own, because one of its streams is about to be damaged.
  BuiltAssetTable built = build_asset_table(fixture_files(), 5);
  // find points into the entries, so subtracting their start gives the slot number, which
  // stream_of_slot then maps to the stream holding that page.
  std::size_t slot = built.table().find("/pos/index.html") - built.table().entries().data();
  built.replace_stream(built.stream_of_slot()[slot], "not brotli");
  AssetResponse r = serve_asset_request(built.table(), "quenzo://app/pos", kOrigin, {});
  EXPECT_EQ(r.status, 200);
  // "/pos/index.html" exists but its stream cannot be decoded, so the lookup moves on to the root
  // page.
  EXPECT_EQ(r.body, kRootPage);
}

TEST(ServeAssetRequestWithoutRootPage, Answers500) {
  // The only entry is neither the requested page nor index.html, so every fallback misses.
  BuiltAssetTable built = build_asset_table({{"/pos/index.html", kTillPage}}, 5);
  std::vector<std::pair<LogLevel, std::string>> lines;
  AssetResponse r = serve_asset_request(
      built.table(), "quenzo://app/missing.js?v=2", kOrigin,
      [&](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
  EXPECT_EQ(r.status, 500);
  // The message names the path without its query: "?v=2" was cut off before the lookup.
  EXPECT_EQ(r.body, "asset not found: missing.js");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", kOrigin}};
  EXPECT_EQ(r.headers, headers);
  // Three debug lines for the fallbacks, then one error line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), std::make_pair(LogLevel::Error, "asset not found: missing.js"s));

  // A default-built table answers in the same way. The path "/" has already become index.html,
  // which is the name in the message.
  AssetResponse empty = serve_asset_request(AssetTable(), "quenzo://app/", kOrigin, {});
  EXPECT_EQ(empty.status, 500);
  EXPECT_EQ(empty.body, "asset not found: index.html");
}

TEST(RequestedAssetPath, DecodesAndTrims) {
  struct Case {
    std::string url;
    std::string path;
  };
  // Incomplete or invalid escapes such as "%2" and "%zz" stay as written. The "%00" row needs the
  // s suffix, or the expected text would stop at the zero byte.
  const Case cases[] = {
      {"quenzo://app", "index.html"},
      {"quenzo://app/", "index.html"},
      {"quenzo://app/?x", "index.html"},
      {"quenzo://app//", ""},  // one trailing "/" removed, then the leading one
      {"quenzo://app/pos//", "pos/"},
      {"quenzo://app/100%", "100%"},
      {"quenzo://app/a%2", "a%2"},
      {"quenzo://app/a%zz", "a%zz"},
      {"quenzo://app/a%41%42", "aAB"},
      {"quenzo://app/%2F", "/"},  // the trailing "/" is removed before decoding
      {"quenzo://app/a%00b", "a\0b"s},
      {"quenzo://app/%FF", "\xEF\xBF\xBD"},
      {"quenzo://app/..%2F..%2Fetc", "../../etc"},
  };
  for (const auto& c : cases) EXPECT_EQ(requested_asset_path(c.url, kOrigin), c.path) << c.url;
}

TEST(AssetKeyOf, NormalisesLikeAFilePath) {
  struct Case {
    std::string path;
    std::string key;
  };
  // Paths with no real segment, such as "" and "./.", give "/", while ".." survives as a segment
  // of the key.
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"", "/"},
      {"/", "/"},
      {"pos/", "/pos"},
      {"a//b/./c", "/a/b/c"},
      {"a\\b", "/a/b"},
      {"../x/..", "/../x/.."},
      {"./.", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_key_of(c.path), c.key) << c.path;
}

TEST(AssetContentType, SniffsBeforeTheExtension) {
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  // The body "x" matches no signature, so in those rows the extension alone decides. The rows with
  // real signatures show the sniffer winning over .js and .txt but not over .svg, and "a.JS" shows
  // that extensions compare with letter case.
  const Case cases[] = {
      {"a.css", "x", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "x", "text/csv"},
      {"a.html", "x", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.js", "x", "text/javascript"},
      {"a.mjs", "x", "text/javascript"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.rtf", "x", "application/rtf"},
      {"a.svg", "x", "image/svg+xml"},
      {"a.txt", "x", "text/plain"},
      {"a.JS", "x", "text/html"},
      {"a.png", "x", "text/html"},
      {"noextension", "x", "text/html"},
      {"a.js", "<!DOCTYPE html>", "text/html"},
      {"a.txt", "\x89PNG\r\n\x1A\n"s, "image/png"},
      {"a.svg", "\x89PNG\r\n\x1A\n"s, "image/svg+xml"},
      {"a.tar.gz/x", "x", "text/html"},  // after the last "." comes "gz/x"
  };
  for (const auto& c : cases) EXPECT_EQ(asset_content_type(c.path, c.body), c.type) << c.path;
}

}  // namespace
}  // namespace quenzo::config
