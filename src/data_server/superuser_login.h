#pragma once
// The host's own full-rights access to this terminal's data server, for its background work
// (the exit backup, the cloud poller): wait for it to be healthy, then sign in as superuser.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "src/core/http_clients.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo {

// "http://127.0.0.1:8090" (the port moves only under test).
std::string local_data_server_url();

// "400 Bad Request"; "599 <unknown status code>" for a code with no standard phrase.
std::string status_with_reason(long status);

// Checks that whatever answers on 127.0.0.1 holds the identity key of `data_folder` (pb_data)
// before the superuser password is sent to it. Answers an error text, or nothing when proven.
std::optional<std::string> prove_data_server_identity(HttpClient& client,
                                                      const std::filesystem::path& data_folder);

// The token, or an error text.
std::variant<std::string, std::string> superuser_login(HttpClient& client,
                                                       const SuperuserCredentials& credentials,
                                                       const std::filesystem::path& data_folder);

// true once /api/health answers a success status; false when `deadline_seconds` pass first.
bool wait_pocketbase_health(HttpClient& client, std::uint64_t deadline_seconds);

}  // namespace quenzo
