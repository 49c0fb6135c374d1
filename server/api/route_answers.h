// What the order, loyalty, drawer, payment and expense routes share: who may call them, how a
// body text is read and how a refusal reads.
#pragma once

#include <string>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/routes.h"
#include "server/core/api_error.h"

namespace qz::api {

inline bool signed_in(const api::RouteContext& rc) {
  return access::is_member(rc.auth) || rc.superuser();
}

// A superuser, or a member holding the right.
inline bool may(api::RouteContext& rc, const char* right) {
  return rc.superuser() || (access::is_member(rc.auth) && access::holds(rc.conn, rc.auth, right));
}

// A text member of the body: empty when absent or null, refused when of another kind.
inline std::string body_text(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return "";
  if (!it->is_string()) throw coded_error(400, "invalid_request", "Must be text.", key);
  return it->get<std::string>();
}

// Refuses a body that is not a JSON object, before any of its members is read.
inline void require_object(const nlohmann::json& body) {
  if (!body.is_object()) throw coded_error(400, "invalid_request", "The body must be JSON.");
}

// {"error": code, "message": ...}: the pages look the code up, people read the message.
inline http::Response refusal(int status, const std::string& code, const std::string& message) {
  return http::Response::json(status, {{"error", code}, {"message", message}});
}

}  // namespace qz::api
