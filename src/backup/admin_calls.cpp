/*
 * Talks to the local data server as its superuser. Grant use-ups and the read-only switch share
 * one helper that waits for the server, logs in and posts, and each caller turns the reply into
 * nothing or a text. The restore guards wrap these calls in two callbacks: one runs before the
 * restore, the other once the server is back. The review record under the data root ties the parts
 * together, since it decides which calls are made.
 */
#include "src/backup/admin_calls.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "src/backup/restore_paths.h"
#include "src/backup/review_state.h"
#include "src/core/http_clients.h"
#include "src/core/log.h"
#include "src/data_server/superuser_login.h"

namespace quenzo::backup {

namespace {

constexpr const char* kTarget = "app_lib::backup";

// A reply of whatever HTTP status. Having one means just that the server answered, so callers must
// still judge the status.
struct Answer {
  long status = 0;
  std::string body;
};

// Answers a failure text when no reply was obtained: no client, no healthy server, a failed login
// or a failed send. A refusal by the route itself comes back as an Answer.
std::variant<Answer, std::string> post_as_superuser(const AdminAccess& access,
                                                    const std::string& route,
                                                    const std::string& body) {
  auto built = build_http_client_with_timeout(30);
  if (auto* error = std::get_if<std::string>(&built)) return *error;
  auto& client = std::get<HttpClient>(built);
  if (!wait_pocketbase_health(client, access.health_wait_seconds)) {
    return std::string("PocketBase is not responding.");
  }
  auto login = superuser_login(client, access.credentials, access.pb_data);
  // Alternative 0 is the token for the Authorization header and 1 the failure text, so the result
  // is read by index.
  if (login.index() == 1) return std::get<1>(login);
  auto sent = client.send({"POST",
                           local_data_server_url() + route,
                           {{"Authorization", std::get<0>(login)},
                            {"Accept", "application/json"},
                            {"Content-Type", "application/json"}},
                           body});
  if (auto* error = std::get_if<std::string>(&sent)) return *error;
  const auto& response = std::get<HttpResponse>(sent);
  return Answer{response.status, response.body};
}

}  // namespace

std::optional<std::string> consume_restore_grant(const AdminAccess& access) {
  auto sent = post_as_superuser(access, "/api/admin/backup/restore-grant/consume", "{}");
  if (auto* error = std::get_if<std::string>(&sent)) {
    return fmt::format("Could not confirm the restore with the data server: {}", *error);
  }
  const auto& answer = std::get<Answer>(sent);
  if (answer.status == 200) return std::nullopt;
  // Parsing without exceptions: a body that is not JSON becomes a discarded value, fails the
  // object check and ends in the general HTTP text. A 403 with the error "forbidden" ends there
  // too, as "HTTP 403 Forbidden".
  const auto body = nlohmann::json::parse(answer.body, nullptr, false);
  if (answer.status == 403 && body.is_object() &&
      body.value("error", std::string()) == "restore_not_granted") {
    return std::string(kRestoreNotGrantedText);
  }
  return fmt::format("Could not confirm the restore with the data server: HTTP {}",
                     status_with_reason(answer.status));
}

std::optional<std::string> consume_cloud_link_grant(const AdminAccess& access,
                                                    std::string_view refused) {
  auto sent = post_as_superuser(access, "/api/settings/cloud-link/grant/consume", "{}");
  if (auto* error = std::get_if<std::string>(&sent)) {
    return fmt::format("Could not confirm the change with the data server: {}", *error);
  }
  const auto& answer = std::get<Answer>(sent);
  if (answer.status == 200) return std::nullopt;
  // Unlike the restore grant, a 403 counts as the refusal whatever its body says.
  if (answer.status == 403) return std::string(refused);
  return fmt::format("Could not confirm the change with the data server: HTTP {}",
                     status_with_reason(answer.status));
}

std::optional<std::string> set_server_review_mode(const AdminAccess& access, bool reviewing) {
  auto sent = post_as_superuser(access, "/api/admin/review-mode",
                                nlohmann::json{{"reviewing", reviewing}}.dump());
  if (auto* error = std::get_if<std::string>(&sent)) return *error;
  const auto& answer = std::get<Answer>(sent);
  // The whole 2xx range passes here, while the two grant calls accept 200 alone.
  if (answer.status < 200 || answer.status > 299) {
    return "review-mode returned HTTP " + status_with_reason(answer.status);
  }
  return std::nullopt;
}

void add_restore_guards(RestoreHost& restore, const std::filesystem::path& qbk,
                        const AdminAccess& access) {
  // Both flags are worked out now and captured by value, so the callbacks act on the review as it
  // stood before the restore changed any files or records.
  const bool reviewing = !get_review_state(restore.data_root).is_null();
  const bool returning = reviewing && same_file_path(qbk, review_return_path(restore.data_root)) &&
                         in_backup_folder(qbk, restore.data_root);
  restore.authorize = [access, returning]() -> std::optional<std::string> {
    if (!returning) return consume_restore_grant(access);
    // A failed switch is logged and the return still goes ahead; otherwise a review could not be
    // left while the switch call fails.
    if (auto error = set_server_review_mode(access, false))
      log_warn(kTarget, "[review] could not lift the read-only switch: " + *error);
    return std::nullopt;
  };
  restore.on_server_back = [access, reviewing, returning,
                            data_root = restore.data_root](bool restored) {
    // Without a review there is nothing to switch, and after a successful return the live data
    // must stay writable.
    if (!reviewing || (returning && restored)) return;
    if (!restored && !review_opened(data_root)) {
      // The archive never replaced the live data: the sales go on and the exit backups with
      // them, so no record of a review is left to make anything read-only.
      clear_review_state(data_root);
      log_warn(kTarget, "[review] the archive could not be opened; the live data stays in use");
      return;
    }
    // The mark on disk makes a later failed restore in the same review keep the record and go
    // read-only again, instead of taking the branch above.
    if (restored) {
      if (auto error = mark_review_opened(data_root))
        log_error(kTarget, "[review] could not record the opened archive: " + *error);
    }
    // The captured access is const inside the lambda, hence the copy. The server has just come
    // back, so the wait is at least 40 seconds: 5 becomes 40, while 60 stays 60.
    auto waiting = access;
    waiting.health_wait_seconds = std::max<std::uint64_t>(access.health_wait_seconds, 40);
    if (auto error = set_server_review_mode(waiting, true))
      log_error(kTarget, "[review] could not make the data read-only: " + *error);
  };
}

void keep_review_mode_after_launch(const std::filesystem::path& data_root,
                                   const SuperuserCredentials& credentials) {
  if (get_review_state(data_root).is_null()) return;
  // The launch returns at once; its migrations and the superuser step come first.
  AdminAccess access{credentials, data_root / "pb_data", 60};
  // The thread is detached and outlives this call, so it holds its own copy of the access data.
  std::thread([access] {
    if (auto error = set_server_review_mode(access, true)) {
      log_error(kTarget, "[review] could not make the data read-only: " + *error);
    }
  }).detach();
}

}  // namespace quenzo::backup
