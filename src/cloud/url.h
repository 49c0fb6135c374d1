#pragma once
// Where the cloud link may send the API key: the rules for the stored base URL, the pages' proxy
// paths and the URL they join to, and the percent-encoding of the service's ids.

#include <optional>
#include <string>
#include <string_view>

namespace quenzo {

// Why the API key may not go to base (plain http:// to another host than this computer, user
// info, not a URL); nothing when it may. The empty base is refused too: it names no service.
std::optional<std::string> cloud_base_refusal(std::string_view base);

// Why a proxy path may not be sent: it must start with "/" and, percent-decoded, hold no "@",
// "//", "\\" or ".." segment before its query.
std::optional<std::string> cloud_path_refusal(std::string_view path);

// base + path; for a path under "/restaurant/" the base first loses its trailing "/" and one
// final "/pos", so those calls go one level above the POS endpoint.
std::string cloud_proxy_url(std::string_view base, std::string_view path);

// Whether url keeps the scheme, host and port of base.
bool same_origin(std::string_view base, std::string_view url);

// Every byte outside the unreserved set as %XX, so the text stays one path segment.
std::string percent_encode_segment(std::string_view text);

}  // namespace quenzo
