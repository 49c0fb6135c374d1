// What the order, loyalty and drawer routes share: who may call them and how a refusal reads.
#pragma once

#include <string>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/routes.h"

namespace qz::orders {

inline bool signed_in(const api::RouteContext& rc) {
  return access::is_member(rc.auth) || rc.superuser();
}

// A superuser, or a member holding the right.
inline bool may(api::RouteContext& rc, const char* right) {
  return rc.superuser() || (access::is_member(rc.auth) && access::holds(rc.conn, rc.auth, right));
}

// {"error": code, "message": ...}: the pages look the code up, people read the message.
inline http::Response refusal(int status, const std::string& code, const std::string& message) {
  return http::Response::json(status, {{"error", code}, {"message", message}});
}

}  // namespace qz::orders
