/*
 * Decides, while the review switch is on, whether a request may go ahead. Reading methods pass at
 * once, other requests pass only when their path matches an entry of a fixed list, and the rest
 * get a 403 answer. Both the entries and the request's path go through the same split and are
 * compared segment by segment. An empty result means there is no objection.
 */
#include "server/exercise/review_mode.h"

#include <string_view>
#include <vector>

#include "server/http/router.h"

namespace qz::exercise {

namespace {

// Requests that keep working during a review although they are not GET.
const std::vector<std::vector<std::string>>& open_during_review() {
  // Built once, on the first call; later requests compare against the ready segments.
  static const std::vector<std::vector<std::string>> kOpen = [] {
    std::vector<std::vector<std::string>> out;
    for (const char* p :
         {"/api/collections/{c}/auth-with-password", "/api/collections/{c}/auth-refresh",
          "/api/realtime", "/api/quenzo/identify", "/api/admin/backup/prepare",
          "/api/admin/backup/verify-pin", "/api/admin/backup/restore-grant/consume",
          "/api/admin/review-mode", "/api/admin/exercise/preview", "/api/admin/clear-db/preview",
          "/api/cash/tx-summary", "/api/cash/sessions/figures", "/api/expenses/summary",
          "/api/reports/sales", "/api/analytics/owner", "/api/erp/catalog/page",
          "/api/erp/catalog/facets"})
      out.push_back(http::split_path(p));
    return out;
  }();
  return kOpen;
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  if (pattern.size() != path.size()) return false;
  // A pattern segment that starts with '{' accepts any value, so
  // /api/collections/users/auth-refresh matches the entry with {c}. The lengths are equal by now,
  // so one index serves both.
  for (std::size_t i = 0; i < path.size(); ++i)
    if (pattern[i].front() != '{' && pattern[i] != path[i]) return false;
  return true;
}

}  // namespace

std::optional<http::Response> ReviewMode::refuse(const http::Request& req) const {
  if (!on_) return std::nullopt;
  if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS") return std::nullopt;
  auto path = http::split_path(req.path);
  for (const auto& pattern : open_during_review())
    if (matches(pattern, path)) return std::nullopt;
  return http::Response::json(403, {{"status", 403},
                                    {"message", kReviewReadOnly},
                                    {"data", nlohmann::json::object()},
                                    {"error", "review_read_only"}});
}

ReviewMode& review_mode() {
  static ReviewMode mode;
  return mode;
}

}  // namespace qz::exercise
