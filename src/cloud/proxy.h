#pragma once
// cloud_request: the pages call the online-ordering service through the host, so the API key
// never reaches them.

#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "src/cloud/config.h"
#include "src/data_root/app_mode.h"

namespace quenzo {

// 60 s for "/sync/" and "/restaurant/" paths (catalogue pushes), 15 s for the rest.
std::uint64_t cloud_request_timeout_seconds(std::string_view path);

// {"status": code, "body": JSON, text or null} for any answer, or an error text; nothing is sent
// when a check fails. An answer body past kCloudAnswerLimit, or a stop request while waiting, is
// "cloud request failed: {}".
std::variant<nlohmann::json, std::string> cloud_request(ServerMode* mode, const CloudFiles& files,
                                                        std::string_view method,
                                                        std::string_view path,
                                                        const nlohmann::json& body,
                                                        std::stop_token stop = {});

}  // namespace quenzo
