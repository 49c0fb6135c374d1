/*
 * Forwards a single request to the configured cloud service and returns its status and body as
 * JSON. cloud_request first checks the terminal's role, the settings, the path and the method,
 * then adds the key headers, sends, and decodes the answer. Each refusal or transport failure
 * comes back as text in the variant's second alternative. An answer with any HTTP status, 404 or
 * 500 included, counts as a result, so callers must look at its "status".
 */
#include "src/cloud/proxy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "src/cloud/rest.h"
#include "src/cloud/url.h"
#include "src/core/charset.h"
#include "src/core/http_clients.h"
#include "src/data_root/app_mode.h"

namespace quenzo {

// The trailing slash is part of the match: "/sync/menu" gets 60 seconds, a bare "/sync" the
// default.
std::uint64_t cloud_request_timeout_seconds(std::string_view path) {
  return path.starts_with("/sync/") || path.starts_with("/restaurant/")
             ? 60
             : kDefaultHttpTimeoutSeconds;
}

std::variant<nlohmann::json, std::string> cloud_request(ServerMode* mode, const CloudFiles& files,
                                                        std::string_view method,
                                                        std::string_view path,
                                                        const nlohmann::json& body,
                                                        std::stop_token stop) {
  using Result = std::variant<nlohmann::json, std::string>;
  if (!is_server_terminal(mode)) {
    // The alternative is named by index because a json value can itself be built from a string.
    return Result(std::in_place_index<1>,
                  "cloud_request is only available on the server terminal.");
  }
  const CloudConfig config = read_cloud_config(files);
  if (!config.enabled) return Result(std::in_place_index<1>, "Cloud integration is disabled.");
  if (!config.configured()) {
    return Result(std::in_place_index<1>, "Cloud integration is not configured.");
  }
  if (auto refused = cloud_base_refusal(config.base_url)) {
    return Result(std::in_place_index<1>, *refused);
  }
  if (auto refused = cloud_path_refusal(path)) return Result(std::in_place_index<1>, *refused);
  const std::string url = cloud_proxy_url(config.base_url, path);
  // The joined URL is compared with the base once more, because the request carries the key in two
  // headers and must go to the configured origin only.
  if (!same_origin(config.base_url, url)) {
    return Result(std::in_place_index<1>,
                  fmt::format("The cloud path leaves the service's address: {}", path));
  }

  auto client = build_http_client_with_timeout(cloud_request_timeout_seconds(path));
  if (auto* error = std::get_if<std::string>(&client))
    return Result(std::in_place_index<1>, *error);

  // Methods are accepted in any case: "patch" is sent as "PATCH", while "HEAD" is refused. The
  // unsigned char parameter matters because toupper is undefined for negative values.
  std::string verb(method);
  std::transform(verb.begin(), verb.end(), verb.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::string_view kMethods[] = {"GET", "PUT", "POST", "PATCH", "DELETE"};
  if (std::find(std::begin(kMethods), std::end(kMethods), verb) == std::end(kMethods)) {
    return Result(std::in_place_index<1>, fmt::format("Unsupported HTTP method: {}", verb));
  }

  HttpRequest request{verb,
                      url,
                      {{"Authorization", "Bearer " + config.api_key},
                       {"X-Api-Key", config.api_key},
                       {"Accept", "application/json"}},
                      {}};
  // Null means no body and no Content-Type; an empty object is still sent, as "{}".
  if (!body.is_null()) {
    request.headers.emplace_back("Content-Type", "application/json");
    // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
    // default handler would throw.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::get<HttpClient>(client).limit_body(kCloudAnswerLimit);
  std::get<HttpClient>(client).cancel_on(std::move(stop));
  auto answer = std::get<HttpClient>(client).send(request);
  if (auto* error = std::get_if<std::string>(&answer)) {
    return Result(std::in_place_index<1>, fmt::format("cloud request failed: {}", *error));
  }
  const auto& response = std::get<HttpResponse>(answer);
  const std::string text = decode_to_utf8(
      response.body, declared_charset(header_value(response.headers, "Content-Type")));
  nlohmann::json reply_body = nullptr;
  if (!text.empty()) {
    // Parsing without exceptions marks bad input as discarded, and the raw text is then returned
    // as a JSON string. An HTML error page thus arrives as text, and an empty answer stays null.
    reply_body = nlohmann::json::parse(text, nullptr, false);
    if (reply_body.is_discarded()) reply_body = text;
  }
  return Result(std::in_place_index<0>,
                nlohmann::json{{"status", response.status}, {"body", std::move(reply_body)}});
}

}  // namespace quenzo
