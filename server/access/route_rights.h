// Who may call a route: the caller's rights as the permission service resolves them.
#pragma once

#include "server/access/permissions.h"
#include "server/api/routes.h"

namespace qz::access {

inline bool signed_in(const api::RouteContext& rc) { return is_member(rc.auth) || rc.superuser(); }

// A superuser, or a member holding the right.
inline bool may(api::RouteContext& rc, const char* right) {
  return rc.superuser() || (is_member(rc.auth) && holds(rc.conn, rc.auth, right));
}

}  // namespace qz::access
