/*
 * Turns a request URL into a table key, looks it up with a chain of fallbacks, and wraps the
 * result in a response. The URL is cut to a path, decoded and made UTF-8; each candidate path is
 * then normalised to a key before the lookup. The content type comes from the body first and from
 * the requested path second. Nothing is kept between calls: the table, the origin and the log are
 * all passed in.
 */
#include "src/config/serve_asset_request.h"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "src/config/content_sniffer.h"
#include "src/config/lossy_utf8.h"

namespace quenzo::config {

namespace {

using namespace std::string_view_literals;

// Gives -1 for a character that is not a hex digit, which percent_decode uses to leave the "%"
// alone.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so "%2541" becomes "%41" and is not decoded again.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist. In "a%2" the "%" is at 1 and 1 + 2 is not below the size 3, so the
    // text stays as written.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A".
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Folds ASCII letters only, whatever the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// What follows the origin, or nothing when the URL is outside it. Scheme and host compare
// without letter case, as URLs do.
std::string_view path_after_origin(std::string_view url, std::string_view origin) {
  // An empty view also stands for a URL equal to the origin, and both end up at index.html.
  if (!starts_with_ignoring_case(url, origin)) return {};
  std::string_view rest = url.substr(origin.size());
  // "quenzo://application/x" shares the prefix but not the origin.
  if (!rest.empty() && rest.front() != '/') return {};
  return rest;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string requested_asset_path(std::string_view url, std::string_view origin) {
  // Cut before decoding, so that an encoded "%3F" remains part of the path.
  std::string_view cut = url.substr(0, url.find_first_of("?#"sv));
  std::string_view path = path_after_origin(cut, origin);
  // Also done before decoding: "/%2F" does not end in "/" yet, decodes to "//" and comes out as
  // "/".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string text = to_lossy_utf8(percent_decode(path));
  // Tested before the leading "/" goes, so the result can still be empty: "//" loses one slash at
  // each end and is returned as "".
  if (text.empty()) return "index.html";
  if (text.front() == '/') text.erase(0, 1);
  return text;
}

std::string asset_key_of(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // The bound includes path.size() so that an empty last segment is visited too. The last round
  // sets end to the size and start one past it, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\"sv, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    // ".." is kept as an ordinary segment: "../x" becomes "/../x", and nothing climbs to a parent.
    if (!segment.empty() && segment != "."sv) {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string asset_content_type(std::string_view path, std::string_view body) {
  // An .svg path skips sniffing, so an SVG whose text opens like HTML keeps its own type.
  if (!ends_with(path, ".svg"sv)) {
    std::optional<std::string_view> sniffed = sniff_content_type(body);
    if (sniffed && *sniffed != "text/plain"sv) return std::string(*sniffed);
  }
  const std::size_t dot = path.rfind('.');
  // Without a dot the whole path serves as the extension, so a file named just "css" is typed
  // text/css.
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Mapping {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array kTypes{
      Mapping{"css", "text/css"},
      Mapping{"less", "text/css"},
      Mapping{"sass", "text/css"},
      Mapping{"styl", "text/css"},
      Mapping{"csv", "text/csv"},
      Mapping{"html", "text/html"},
      Mapping{"ico", "image/vnd.microsoft.icon"},
      Mapping{"js", "text/javascript"},
      Mapping{"mjs", "text/javascript"},
      Mapping{"json", "application/json"},
      Mapping{"jsonld", "application/ld+json"},
      Mapping{"mp4", "video/mp4"},
      Mapping{"bin", "application/octet-stream"},
      Mapping{"rtf", "application/rtf"},
      Mapping{"svg", "image/svg+xml"},
      Mapping{"txt", "text/plain"},
  };
  for (const Mapping& mapping : kTypes) {
    // Letter case counts here: "JS" finds no mapping and falls to the default.
    if (mapping.extension == extension) return std::string(mapping.type);
  }
  return "text/html";
}

AssetResponse serve_asset_request(const AssetTable& table, std::string_view url,
                                  std::string_view origin, const AssetLog& log) {
  const std::string path = requested_asset_path(url, origin);

  std::string answered_key;
  std::optional<std::string> body;
  // Overwrites answered_key and body on each try, so after the chain they describe the last
  // candidate. A stream that does not decode counts as a miss, like an absent key.
  auto try_path = [&](const std::string& candidate) {
    answered_key = asset_key_of(candidate);
    body = table.get(answered_key);
    return body.has_value();
  };
  auto debug = [&](std::string line) {
    if (log) log(LogLevel::Debug, line);
  };
  // For "pos" the keys tried are "/pos", "/pos.html", "/pos/index.html" and "/index.html",
  // stopping at the first hit. Each candidate is built from the original path, not from the one
  // before.
  if (!try_path(path)) {
    debug(fmt::format("Asset `{}` not found; fallback to {}.html", path, path));
    if (!try_path(path + ".html")) {
      debug(fmt::format("Asset `{}` not found; fallback to {}/index.html", path, path));
      if (!try_path(path + "/index.html")) {
        debug(fmt::format("Asset `{}` not found; fallback to index.html", path));
        // The result is not looked at here; the test of body below covers a missing root page.
        try_path("index.html");
      }
    }
  }

  std::vector<std::pair<std::string, std::string>> headers;
  if (!body) {
    std::string message = fmt::format("asset not found: {}", path);
    if (log) log(LogLevel::Error, message);
    headers.emplace_back("Content-Type", "text/plain");
    headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    return AssetResponse{500, std::move(headers), std::move(message)};
  }

  // Goes by the key that answered, not the path asked for, so "/bad" served from "/bad.html" is
  // repaired too.
  if (ends_with(answered_key, ".html"sv)) *body = to_lossy_utf8(*body);
  // Must run before the body is moved into the response.
  headers.emplace_back("Content-Type", asset_content_type(path, *body));
  headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  return AssetResponse{200, std::move(headers), std::move(*body)};
}

}  // namespace quenzo::config
