#pragma once
// The cloud link's requests: calls to the online-ordering service with the link's key, and the
// record operations on this terminal's data server with the superuser token.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/cloud/config.h"
#include "src/core/http_clients.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo {

struct CloudAnswer {
  std::uint16_t status = 0;
  nlohmann::json body;  // null when empty or not JSON
};

// The largest answer body read from the online-ordering service; a longer one is a failure.
inline constexpr std::size_t kCloudAnswerLimit = 4 * 1024 * 1024;

// GET or POST to base_url + path with the key's headers; every status is an answer. Fails with
// "unsupported method {}", "Failed to build HTTP client: {}", "cloud call failed: {}" (no answer,
// an answer past kCloudAnswerLimit, or stop requested), or the refusal of a base the key may not
// go to.
std::variant<CloudAnswer, std::string> cloud_call(const CloudConfig& config,
                                                  std::string_view method, std::string_view path,
                                                  const std::optional<nlohmann::json>& body = {},
                                                  std::stop_token stop = {});

using Records = std::vector<nlohmann::json>;

// One page of at most 200 records matching filter, in the data server's order.
std::variant<Records, std::string> pb_list_records(HttpClient& client, const std::string& token,
                                                   std::string_view collection,
                                                   std::string_view filter);
// Every record matching filter, page after page in id order, so none is skipped or seen twice.
std::variant<Records, std::string> pb_list_all_records(HttpClient& client, const std::string& token,
                                                       std::string_view collection,
                                                       std::string_view filter);
// The first `limit` records (at most 200) matching filter in the order of `sort` ("updated,id").
std::variant<Records, std::string> pb_list_sorted_records(HttpClient& client,
                                                          const std::string& token,
                                                          std::string_view collection,
                                                          std::string_view filter,
                                                          std::string_view sort, int limit);
std::optional<std::string> pb_create_record(HttpClient& client, const std::string& token,
                                            std::string_view collection,
                                            const nlohmann::json& fields);
std::optional<std::string> pb_patch_record(HttpClient& client, const std::string& token,
                                           std::string_view collection, std::string_view id,
                                           const nlohmann::json& fields);

// 'text' with backslash and single quote escaped: a filter literal no value can break out of.
std::string filter_text_literal(std::string_view text);

// The service's id as text: a number's digits, a text as it is, anything else empty.
std::string json_id_text(const nlohmann::json* id);
std::string json_id_text(const nlohmann::json& object_with_id);

// "2026-03-05 09:05:03Z"; a time before 1970 gives 1970-01-01 00:00:00Z.
std::string utc_timestamp_text(std::chrono::system_clock::time_point now);
std::string utc_timestamp_text();

// Whose data server the poller writes to: the superuser pair and its pb_data folder.
struct DataServerAccess {
  SuperuserCredentials credentials;
  std::filesystem::path data_folder;
};

// Health within 3 s ("pb not healthy"), then the superuser token.
std::variant<std::string, std::string> open_data_server(HttpClient& client,
                                                        const DataServerAccess& access);

}  // namespace quenzo
