// What the access hooks, routes and steps share about member records.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/access/catalogue.h"
#include "server/core/api_error.h"
#include "server/db/hooks.h"
#include "server/db/sqlite.h"

namespace qz::access {

// `is_active` absent counts as active, as on the pages.
bool is_active_member(const json& record);
// An active member with the legacy role `admin` or the role key `admin` or `owner`.
bool is_administrator(const json& record);
// Active administrators other than `except_id`.
long long other_active_administrators(db::Connection& conn, const std::string& except_id);

// 403 with {"error": code} in the data, so pages find the code either way.
ApiError refused(const std::string& code, const std::string& message);

// Fills `role_key` and `permission_overrides` from the legacy role and list when the role key is
// empty and the legacy role names a predefined one.
void backfill_assignment(json& record, const RoleIndex& roles);

// Whether the caller holds every right `member` holds (superusers always do): touching the
// password, PIN, recovery code or status of a member above oneself would hand over their rights.
bool covers(db::Connection& conn, const json& caller, const json& member);

// The hooks on `users` and `roles`, what each caller may see of a member, the sign-in gate.
void add_member_hooks(db::Hooks& hooks);

}  // namespace qz::access
