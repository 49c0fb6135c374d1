// The permission service: whether a caller holds a right, resolved on the server from the same
// catalogue the pages read, so a page that is bypassed cannot grant what the server refuses.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "server/access/catalogue.h"
#include "server/db/sqlite.h"

namespace qz::access {

// `auth` is the caller's auth record (a member or a superuser) or null. Superusers hold every
// right; a member holds what their role and overrides resolve to; no caller holds nothing.
bool holds(db::Connection& conn, const nlohmann::json& auth, std::string_view permission);

// The predefined roles (from the catalogue) and the custom ones of the `roles` collection.
RoleIndex role_index(db::Connection& conn);
// The index role_index() last read, for code without a connection (what a caller may see); the
// predefined roles before any read.
RoleIndex last_role_index();
bool is_member(const nlohmann::json& auth);
// A member's resolved access (nothing for superusers and anonymous callers; ask holds()).
MemberAccess access_of(db::Connection& conn, const nlohmann::json& auth);

}  // namespace qz::access
