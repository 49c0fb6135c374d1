/*
 * Turns the compiled-in raw values into one checked configuration. The version and the development
 * URL are the two values that get parsed; assembly stops at the first that fails and answers a
 * message naming it. The process-wide accessor goes through the variant that exits, so its callers
 * get a complete configuration and have no error to handle.
 */
#include "src/config/app_config.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace quenzo::config {

std::optional<SemVer> parse_semver(std::string_view text) {
  static const std::regex kSemVer(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
      R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
      R"((?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)");
  std::cmatch m;
  if (!std::regex_match(text.data(), text.data() + text.size(), m, kSemVer)) return std::nullopt;
  SemVer v;
  // The pattern admits digits alone here, so overflow is what is left for stoull to reject.
  try {
    v.major = std::stoull(m[1].str());
    v.minor = std::stoull(m[2].str());
    v.patch = std::stoull(m[3].str());
  } catch (...) {
    return std::nullopt;  // a component too large for 64 bits
  }
  // A group that took no part in the match gives an empty string, and "1.2.3-" does not match at
  // all, so empty means absent.
  v.pre_release = m[4].str();
  v.build = m[5].str();
  return v;
}

std::optional<std::string> normalize_url(std::string_view text) {
  static const std::regex kUrl(R"(^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#\s]+)([^\s]*)$)");
  std::cmatch m;
  if (!std::regex_match(text.data(), text.data() + text.size(), m, kUrl)) return std::nullopt;
  std::string rest = m[3].str();
  if (rest.empty() || rest[0] != '/') rest.insert(0, "/");
  return m[1].str() + "://" + m[2].str() + rest;
}

std::variant<AppConfig, std::string> assemble_app_config(const RawAppConfig& raw) {
  auto version = parse_semver(raw.version);
  if (!version) return "the version \"" + raw.version + "\" is not a semantic version";
  auto dev_url = normalize_url(raw.dev_url);
  if (!dev_url) return "the development URL \"" + raw.dev_url + "\" is not a URL";
  AppConfig c;
  c.product_name = raw.product_name;
  c.version = raw.version;
  c.identifier = raw.identifier;
  c.dev_url = *dev_url;
  c.window = raw.window;
  c.update_endpoints = raw.update_endpoints;
  c.update_pubkey = raw.update_pubkey;
  c.package.name = raw.product_name;
  c.package.version = *version;
  return c;
}

AppConfig assemble_app_config_or_exit(const RawAppConfig& raw) {
  auto result = assemble_app_config(raw);
  if (auto* error = std::get_if<std::string>(&result)) {
    std::fprintf(stderr, "The generated application configuration failed during creation: %s\n",
                 error->c_str());
    std::fflush(stderr);
    // _Exit runs no static destructors or atexit handlers and need not flush streams, hence the
    // explicit flush before it.
    std::_Exit(101);
  }
  return std::get<AppConfig>(std::move(result));
}

const AppConfig& app_config() {
  static const AppConfig config = assemble_app_config_or_exit(compiled_app_config());
  return config;
}

}  // namespace quenzo::config
