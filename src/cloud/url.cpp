/*
 * Decides where the API key may be sent and builds the URLs for it. The base and origin checks
 * read URLs through libcurl's parser, while the path check decodes the text itself and looks at it
 * segment by segment. The refusal functions return the message to show, or nothing when the value
 * is acceptable. cloud_proxy_url only joins and checks nothing, so its path should have passed
 * cloud_path_refusal first.
 */
#include "src/cloud/url.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

namespace quenzo {
namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;
  bool has_user_info = false;
};

// A part that is absent and one that cannot be read both give "". libcurl allocates the text, so
// it is copied and then released with curl_free.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return {};
  std::string text(value);
  curl_free(value);
  return text;
}

std::optional<UrlParts> parse_url(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url) return std::nullopt;
  const std::string copy(text);
  // Without flags libcurl does not guess a scheme, so "c.example/pos" fails here.
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  parts.scheme = part(url.get(), CURLUPART_SCHEME);
  parts.host = part(url.get(), CURLUPART_HOST);
  parts.port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.has_user_info =
      !part(url.get(), CURLUPART_USER).empty() || !part(url.get(), CURLUPART_PASSWORD).empty();
  return parts;
}

bool is_loopback_host(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host == "::1" || host.starts_with("127.");
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes again until nothing changes, so "%252e%252e" cannot hide a "..".
std::string fully_decoded(std::string text) {
  for (int round = 0; round < 8; ++round) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only a complete escape is decoded; "%zz" or a "%2" at the end stays as it is.
      if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
          hex_value(text[i + 2]) >= 0) {
        out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    // For "%252e" the rounds give "%2e", then ".", and the third changes nothing and stops.
    if (out == text) break;
    text = std::move(out);
  }
  return text;
}

}  // namespace

std::optional<std::string> cloud_base_refusal(std::string_view base) {
  if (base.empty()) return std::string("Cloud integration is not configured.");
  const auto parts = parse_url(base);
  if (!parts || parts->host.empty()) {
    return fmt::format("The cloud base URL is not a web address: {}", base);
  }
  if (parts->has_user_info) {
    return std::string("The cloud base URL must not hold a user name or password.");
  }
  if (parts->scheme == "https") return std::nullopt;
  if (parts->scheme == "http" && is_loopback_host(parts->host)) return std::nullopt;
  return std::string(
      "The cloud base URL must start with https:// (plain http:// only for this computer).");
}

std::optional<std::string> cloud_path_refusal(std::string_view path) {
  if (!path.starts_with('/')) return fmt::format("The cloud path must start with \"/\": {}", path);
  // The query is cut off before decoding, so an encoded "%3f" does not end the path early and what
  // follows it is still checked.
  const std::string decoded = fully_decoded(std::string(path.substr(0, path.find('?'))));
  const bool bad = decoded.find('@') != std::string::npos ||
                   decoded.find("//") != std::string::npos ||
                   decoded.find('\\') != std::string::npos;
  bool dot_dot = false;
  std::size_t start = 0;
  // Compares whole segments, so "/c..d" passes while "/x/../admin" does not. The "<=" also admits
  // the empty segment after a trailing slash.
  while (start <= decoded.size()) {
    const auto end = decoded.find('/', start);
    const auto segment =
        std::string_view(decoded).substr(start, end == std::string::npos ? end : end - start);
    if (segment == "..") dot_dot = true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (bad || dot_dot) return fmt::format("The cloud path is not allowed: {}", path);
  return std::nullopt;
}

std::string cloud_proxy_url(std::string_view base, std::string_view path) {
  // The match is case-sensitive and needs the slash after the word: "/Restaurant/x" and
  // "/restaurant" are simply appended to the base.
  if (!path.starts_with("/restaurant/")) return std::string(base) + std::string(path);
  while (base.ends_with('/')) base.remove_suffix(1);
  // Trailing slashes are gone by now, so ".../v1/pos/" has become ".../v1/pos" and loses its last
  // four characters, leaving ".../v1".
  if (base.ends_with("/pos")) base.remove_suffix(4);
  return std::string(base) + std::string(path);
}

bool same_origin(std::string_view base, std::string_view url) {
  const auto a = parse_url(base);
  const auto b = parse_url(url);
  // A URL that cannot be parsed is never of the same origin, and neither is one that carries user
  // info.
  return a && b && a->scheme == b->scheme && a->host == b->host && a->port == b->port &&
         !b->has_user_info;
}

std::string percent_encode_segment(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The client would fold a "." or ".." segment into its neighbours and leave the order's path.
  if (text == "." || text == "..") return text == "." ? "%2E" : "%2E%2E";
  std::string out;
  for (const char c : text) {
    // char may be signed; without the cast a byte above 127 would give a negative index into
    // kDigits. The byte C3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 15]);
    }
  }
  return out;
}

}  // namespace quenzo
