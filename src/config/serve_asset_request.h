#pragma once
// Answers every request the web view makes under the pages' origin from the asset table.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/config/asset_table.h"
#include "src/core/log.h"

namespace quenzo::config {

struct AssetResponse {
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

using AssetLog = std::function<void(LogLevel level, std::string_view message)>;

// url: the full request URL text as the web view sent it, still percent-encoded.
// origin: the pages' origin, e.g. "quenzo://app"; a URL outside it asks for the root page.
AssetResponse serve_asset_request(const AssetTable& table, std::string_view url,
                                  std::string_view origin, const AssetLog& log);

// Logs through the host's logger.
inline AssetResponse serve_asset_request(const AssetTable& table, std::string_view url,
                                         std::string_view origin) {
  return serve_asset_request(table, url, origin, [](LogLevel level, std::string_view message) {
    quenzo::log(level, "app_lib", message);
  });
}

// The steps of serving, exposed for their own tests.
// The path asked for (P): query and fragment cut, one trailing "/" removed, percent-decoded,
// made UTF-8, one leading "/" removed; "index.html" when nothing is left.
std::string requested_asset_path(std::string_view url, std::string_view origin);
// The table key of a path: "\" and "/" separate segments, empty and "." segments vanish.
std::string asset_key_of(std::string_view path);
// The content type of a body served for path P.
std::string asset_content_type(std::string_view path, std::string_view body);

}  // namespace quenzo::config
