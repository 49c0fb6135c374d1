// The permission service: whether a caller holds a right, resolved on the server from the same
// catalogue the pages read, so a page that is bypassed cannot grant what the server refuses.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "server/db/sqlite.h"

namespace qz::access {

// `auth` is the caller's auth record (a member or a superuser) or null. Superusers hold every
// right; a member holds what their role and overrides resolve to; no caller holds nothing.
bool holds(db::Connection& conn, const nlohmann::json& auth, std::string_view permission);

}  // namespace qz::access
