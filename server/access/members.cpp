/*
 * Guards writes to users and roles, limits what a caller sees of other members, and lists a
 * caller's rights; add_member_hooks registers all of it. A member write by staff takes one path:
 * the caller's access is read, the needed permission required, the fields checked as sent, the
 * role key backfilled, and the result refused if it gives the member a new right the caller lacks.
 * Superusers skip the rights checks but not the guard on the last active administrator. Refusals
 * are thrown as coded errors.
 */
#include "server/access/members.h"

#include <algorithm>

#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/ids.h"
#include "server/db/hooks.h"
#include "server/records/records.h"

namespace qz::access {

using api::text_field;

// Only is_active set to false makes a member inactive; a missing or null field counts as active.
bool is_active_member(const json& record) {
  auto it = record.find("is_active");
  return it == record.end() || *it != false;
}

// Wider than the everything flag of member_access, which looks at role alone: a role_key of admin
// or owner counts too. The SQL in other_active_administrators names the same roles, so the two
// have to change together.
bool is_administrator(const json& record) {
  std::string key = text_field(record, "role_key");
  return is_active_member(record) &&
         (text_field(record, "role") == "admin" || key == "admin" || key == "owner");
}

// The member being written is left out by id, so the answer does not depend on what happens to
// that row. COUNT(*) gives a row even with no match, so one step is enough.
long long other_active_administrators(db::Connection& conn, const std::string& except_id) {
  auto st = conn.prepare(
      "SELECT COUNT(*) FROM users WHERE id != ? AND is_active = 1 AND "
      "(role = 'admin' OR role_key IN ('admin', 'owner'))");
  st.bind(1, except_id);
  st.step();
  return st.integer(0);
}

ApiError refused(const std::string& code, const std::string& message) {
  return coded_error(403, code, message);
}

// Leaves a record alone that has a role_key or whose role is none of the four legacy ones, so
// running it twice changes nothing more. The permissions list itself stays in the record.
void backfill_assignment(json& record, const RoleIndex& roles) {
  if (!text_field(record, "role_key").empty()) return;
  std::string role = text_field(record, "role");
  if (role != "admin" && role != "manager" && role != "cashier" && role != "waiter") return;
  std::vector<std::string> list;
  if (auto it = record.find("permissions"); it != record.end() && it->is_array())
    for (const auto& x : *it)
      if (x.is_string()) list.push_back(x.get<std::string>());
  Assignment a = assignment_for_user(role, list, roles);
  record["role_key"] = a.role_key;
  record["permission_overrides"] = a.overrides;
}

namespace {

const char* const kServerOnly[] = {"pin_hash",
                                   "pin_set_at",
                                   "recovery_code_hash",
                                   "recovery_code_set_at",
                                   "recovery_code_regenerated_at",
                                   "recovery_code_regenerated_by",
                                   "recovery_code_notice_ack_at",
                                   "created_by"};
// Seen only by the member, superusers and holders of `staff.view`.
const char* const kStaffOnly[] = {"permissions",
                                  "role_key",
                                  "permission_overrides",
                                  "pin_set_at",
                                  "recovery_code_set_at",
                                  "recovery_code_regenerated_at",
                                  "recovery_code_regenerated_by",
                                  "recovery_code_notice_ack_at",
                                  "created_by"};
// What the sign-in picker needs before anyone has signed in.
const char* const kPublic[] = {"id",        "name",         "role",          "avatar",
                               "is_active", "collectionId", "collectionName"};

// A missing field and a null one look the same to callers. none is static so that the returned
// reference outlives the call.
const json& field_or_null(const json& record, const char* key) {
  static const json none;
  auto it = record.find(key);
  return it == record.end() ? none : *it;
}

bool blank(const json& v) {
  return v.is_null() || (v.is_string() && v.get<std::string>().empty()) ||
         (v.is_array() && v.empty()) || (v.is_object() && v.empty());
}

// A set, so a list sent in another order or with repeats does not count as a change.
std::set<std::string> permission_set(const json& record) {
  std::set<std::string> out;
  const json& v = field_or_null(record, "permissions");
  if (v.is_array())
    for (const auto& x : v)
      if (x.is_string()) out.insert(x.get<std::string>());
  return out;
}

// Null, missing and non-object overrides all become {}, so swapping one for another is no change.
json overrides_of(const json& record) {
  const json& v = field_or_null(record, "permission_overrides");
  return v.is_object() ? v : json::object();
}

// member_access gives an inactive member nothing. Marking the copy active measures the rights the
// record would give once reactivated, so they count even while the member is deactivated.
json as_active(json record) {
  if (record.is_object()) record["is_active"] = true;
  return record;
}

// The signed-in member behind a write, with access worked out once. conn and auth are references,
// so a Caller must not outlive the hook context it was built from.
struct Caller {
  db::Connection& conn;
  const json& auth;
  MemberAccess access;
  void require(const char* permission, const char* what) const {
    if (!access.has(permission))
      throw refused("forbidden", std::string("You are not allowed to ") + what + ".");
  }
  bool holds_everything() const {
    if (access.everything) return true;
    for (const auto& p : catalogue().permissions)
      if (!access.has(p.id)) return false;
    return true;
  }
};

// A scope's rank in the permission's own list (own, branch, all); -1 when `access` lacks the
// right, and the narrowest when it holds it without a recorded scope.
int scope_rank(const std::string& id, const Access& access) {
  const Permission* p = catalogue().find(id);
  auto it = access.scopes.find(id);
  if (!p || it == access.scopes.end()) return access.ids.contains(id) ? 0 : -1;
  auto pos = std::find(p->scopes.begin(), p->scopes.end(), it->second);
  return pos == p->scopes.end() ? 0 : static_cast<int>(pos - p->scopes.begin());
}

// Whether `gained` sees wider data than both what it had and what the caller sees.
bool scope_beyond_caller(const Caller& caller, const Access& gained, const Access* had) {
  // A caller with everything has no recorded scopes; without this exit the loop would rank them -1
  // and refuse.
  if (caller.access.everything) return false;
  for (const auto& [id, scope] : gained.scopes) {
    int wanted = scope_rank(id, gained);
    // If the member had own and gains all while the caller has branch, 2 is above both 0 and 1, so
    // it is beyond. A scope no wider than before is skipped, even if the caller sees less.
    if (had && wanted <= scope_rank(id, *had)) continue;
    if (wanted > scope_rank(id, caller.access.access)) return true;
  }
  return false;
}

// Nobody hands out more than they hold: every right the member gains must be the caller's own,
// and no wider in data scope.
void check_no_wider_than_caller(const Caller& caller, const json& before, const json& after,
                                const RoleIndex& roles) {
  MemberAccess gained = member_access(as_active(after), roles);
  MemberAccess had = before.is_object() ? member_access(as_active(before), roles) : MemberAccess{};
  if (had.everything) return;
  auto beyond = [] {
    return refused("beyond_own_rights", "You cannot grant rights you do not hold yourself.");
  };
  // The everything flag carries no ids to compare, so the caller has to hold the whole catalogue.
  if (gained.everything) {
    if (!caller.holds_everything()) throw beyond();
    return;
  }
  // Rights the member already had pass even if the caller lacks them, so an edit that leaves them
  // in place is not refused.
  for (const auto& id : gained.access.ids.items())
    if (!had.has(id) && !caller.access.has(id)) throw beyond();
  // Legacy keys without a catalogue id appear only in this set, so the loop over ids would miss
  // them.
  for (const auto& key : gained.access.legacy_keys.items())
    if (!had.has(key) && !caller.access.has(key)) throw beyond();
  if (scope_beyond_caller(caller, gained.access, &had.access)) throw beyond();
}

// The rights a change of a member's role or permissions needs, on the values as sent.
void check_access_fields(const Caller& caller, const json& before, const json& after,
                         const RoleIndex& roles) {
  // Has to run before backfill_assignment, which fills in role_key and permission_overrides; those
  // would look like changes made by the caller.
  bool role_changed;
  if (before.is_object()) {
    role_changed = text_field(before, "role") != text_field(after, "role") ||
                   text_field(before, "role_key") != text_field(after, "role_key");
  } else {
    std::string role = text_field(after, "role");
    role_changed = !(role.empty() || role == "custom") || !text_field(after, "role_key").empty();
  }
  if (role_changed) caller.require("staff.assign_role", "assign roles");

  bool overrides_changed = before.is_object() ? overrides_of(before) != overrides_of(after)
                                              : !overrides_of(after).empty();
  auto list = permission_set(after);
  bool list_changed = before.is_object() ? permission_set(before) != list : !list.empty();
  if (list_changed) {
    // The staff screen writes the legacy keys of what the role gives: no permission edit.
    Access mirror = resolve_effective(text_field(after, "role_key"), roles, overrides_of(after));
    std::set<std::string> mirrored(mirror.legacy_keys.items().begin(),
                                   mirror.legacy_keys.items().end());
    // If role and overrides give keys a and b, a sent list of a and b is their mirror, while a, b
    // and c is an edit and needs the further permission.
    list_changed = mirrored != list;
  }
  if (overrides_changed || list_changed)
    caller.require("staff.permissions.manage", "change permissions");
}

void refuse_server_fields(const json& before, const json& after) {
  for (const char* f : kServerOnly) {
    const json& now = field_or_null(after, f);
    // An update may neither alter nor clear the field, but sending it back unchanged passes. A
    // create has nothing to compare with, so only a non-blank value is refused.
    bool changed = before.is_object() ? now != field_or_null(before, f) : !blank(now);
    if (changed)
      throw refused("server_field", std::string("The field ") + f + " is set by the server.");
  }
}

// after is null for a delete. The count is queried only when the write would end an active
// administrator's standing, and one other active administrator is enough to let it through.
void guard_last_administrator(db::Connection& conn, const json& before, const json* after) {
  if (!is_administrator(before)) return;
  if (after && is_administrator(*after)) return;
  if (other_active_administrators(conn, text_field(before, "id")) > 0) return;
  throw coded_error(409, "last_active_admin",
                    "Cannot deactivate or delete the last active administrator. At least one "
                    "active administrator must always exist.");
}

// The member is taken as active, so a deactivated administrator still counts with full rights.
// Against a member with everything, a caller without that flag must hold each catalogue
// permission.
bool caller_covers(const MemberAccess& caller, const json& member, const RoleIndex& roles) {
  MemberAccess target = member_access(as_active(member), roles);
  if (caller.everything) return true;
  if (target.everything) {
    for (const auto& p : catalogue().permissions)
      if (!caller.has(p.id)) return false;
    return true;
  }
  for (const auto& id : target.access.ids.items())
    if (!caller.has(id)) return false;
  return true;
}

void refuse_above_caller(const Caller& caller, const json& member, const RoleIndex& roles) {
  if (!caller_covers(caller.access, member, roles))
    throw refused("beyond_own_rights", "You cannot change a member who holds rights you do not.");
}

void before_member_create(db::HookContext& hc) {
  json& values = hc.record;
  if (!hc.body || !hc.body->contains("is_active")) values["is_active"] = true;
  db::Connection& conn = hc.ctx.conn;
  RoleIndex roles = role_index(conn);
  if (hc.superuser()) {
    backfill_assignment(values, roles);
    return;
  }
  if (!is_member(hc.auth)) throw refused("forbidden", "Only staff can add staff.");
  Caller caller{conn, hc.auth, access_of(conn, hc.auth)};
  caller.require("staff.create", "add staff");
  // Comes before created_by is set, because that field is on the server-only list and would be
  // refused.
  refuse_server_fields(nullptr, values);
  values["created_by"] = text_field(hc.auth, "id");
  check_access_fields(caller, nullptr, values, roles);
  // The check above must see only what was sent; the one below must see the role key and overrides
  // that will be stored.
  backfill_assignment(values, roles);
  check_no_wider_than_caller(caller, nullptr, values, roles);
}

void before_member_update(db::HookContext& hc) {
  json& values = hc.record;
  const json& current = hc.current;
  db::Connection& conn = hc.ctx.conn;
  // A deactivated member's sessions end at once, on every terminal.
  if (is_active_member(current) && !is_active_member(values)) values["tokenKey"] = random_id(50);
  // Placed ahead of the superuser exit, so it binds superusers too.
  guard_last_administrator(conn, current, &values);
  RoleIndex roles = role_index(conn);
  if (hc.superuser()) {
    backfill_assignment(values, roles);
    return;
  }
  if (!is_member(hc.auth)) throw refused("forbidden", "Only staff can edit staff.");
  Caller caller{conn, hc.auth, access_of(conn, hc.auth)};
  bool self = text_field(hc.auth, "id") == text_field(current, "id");
  // Members may edit their own record without staff.edit; the second block on self keeps that from
  // reaching their role or permissions.
  if (!self) {
    caller.require("staff.edit", "edit staff");
    refuse_above_caller(caller, current, roles);
  }
  refuse_server_fields(current, values);
  if (self) {
    for (const char* f : {"role", "role_key"})
      if (text_field(current, f) != text_field(values, f))
        throw refused("own_access", "You cannot change your own role or permissions.");
    if (permission_set(current) != permission_set(values) ||
        overrides_of(current) != overrides_of(values))
      throw refused("own_access", "You cannot change your own role or permissions.");
    if (is_active_member(current) != is_active_member(values))
      caller.require("staff.edit", "change whether staff are active");
  }
  check_access_fields(caller, current, values, roles);
  // Filled in only now, so the comparison of role_key above does not refuse legacy members who
  // save their own record.
  backfill_assignment(values, roles);
  check_no_wider_than_caller(caller, current, values, roles);
}

void before_member_delete(db::HookContext& hc) {
  db::Connection& conn = hc.ctx.conn;
  guard_last_administrator(conn, hc.record, nullptr);
  if (hc.superuser()) return;
  if (!is_member(hc.auth)) throw refused("forbidden", "Only staff can delete staff.");
  if (text_field(hc.auth, "id") == text_field(hc.record, "id"))
    throw refused("own_account", "You cannot delete your own account.");
  Caller caller{conn, hc.auth, access_of(conn, hc.auth)};
  caller.require("staff.delete", "delete staff");
  refuse_above_caller(caller, hc.record, role_index(conn));
}

// The migration's own writes come as a superuser without an id.
bool migration_root(const db::HookContext& hc) {
  return hc.superuser() && text_field(hc.auth, "id").empty();
}

void before_role_write(db::HookContext& hc, bool creating) {
  if (migration_root(hc)) return;
  db::Connection& conn = hc.ctx.conn;
  const json& values = hc.record;
  auto locked = [] {
    return refused("system_role", "Predefined roles cannot be created, changed or deleted.");
  };
  // The stored flag is checked as well as the new one, or an update could clear system and unlock
  // the role. Superusers with an id are bound by these three checks too.
  if (!creating && hc.current.value("system", json(false)) == true) throw locked();
  if (values.value("system", json(false)) == true) throw locked();
  if (predefined_role_index().count(text_field(values, "key"))) throw locked();
  if (hc.superuser()) return;
  if (!is_member(hc.auth)) throw refused("forbidden", "Only staff can edit roles.");
  Caller caller{conn, hc.auth, access_of(conn, hc.auth)};
  caller.require("staff.permissions.manage", "edit roles");
  RoleIndex roles = role_index(conn);
  Role role = role_from_record(values);
  // The role as proposed takes its place in this local index, so resolving it counts rights that
  // come through inherited roles as well as its own grants.
  roles[role.id] = role;
  Access gained = resolve_effective(role.id, roles, json::object());
  Access had;
  if (!creating) {
    RoleIndex before = role_index(conn);
    had = resolve_effective(text_field(hc.current, "key"), before, json::object());
  }
  // Rights the role already gave are let through; only new ones are measured against the caller.
  for (const auto& id : gained.ids.items())
    if (!had.ids.contains(id) && !caller.access.has(id))
      throw refused("beyond_own_rights", "You cannot grant rights you do not hold yourself.");
  if (scope_beyond_caller(caller, gained, &had))
    throw refused("beyond_own_rights", "You cannot grant rights you do not hold yourself.");
}

void before_role_delete(db::HookContext& hc) {
  if (migration_root(hc)) return;
  // Checked before the superuser exit, so only the migration's own deletes get past it.
  if (hc.record.value("system", json(false)) == true)
    throw refused("system_role", "Predefined roles cannot be created, changed or deleted.");
  if (hc.superuser()) return;
  if (!is_member(hc.auth)) throw refused("forbidden", "Only staff can delete roles.");
  Caller caller{hc.ctx.conn, hc.auth, access_of(hc.ctx.conn, hc.auth)};
  caller.require("staff.permissions.manage", "delete roles");
}

void member_visibility(json& record, const records::Requester& who) {
  // Without a session the record is rebuilt from the public list instead of having fields erased,
  // so a newly added field stays hidden until it is listed there.
  if (!who.auth.is_object()) {
    json kept = json::object();
    for (const char* f : kPublic)
      if (auto it = record.find(f); it != record.end()) kept[f] = *it;
    record = std::move(kept);
    return;
  }
  if (who.superuser() || text_field(who.auth, "id") == text_field(record, "id")) return;
  if (is_member(who.auth) && member_access(who.auth, last_role_index()).has("staff.view")) return;
  for (const char* f : kStaffOnly) record.erase(f);
}

// Filters and sorts of signed-in callers may name only what the answer shows them; without a
// session the list rule already takes no filter and no sort but the name.
std::vector<std::string> member_unfilterable(const schema::Collection&,
                                             const records::Requester& who) {
  if (!who.auth.is_object() || who.superuser()) return {};
  if (is_member(who.auth) && member_access(who.auth, last_role_index()).has("staff.view"))
    return {};
  // The same fields member_visibility erases, so the conditions in both have to stay in step.
  // One's own record makes no exception here, because a filter runs over other members too.
  return {std::begin(kStaffOnly), std::end(kStaffOnly)};
}

}  // namespace

// Gives other code the comparison the hooks use. Superusers and the member themself pass at once,
// and a caller who is no member is turned down.
bool covers(db::Connection& conn, const json& caller, const json& member) {
  if (caller.is_object() && caller.value("collectionName", json("")) == "_superusers") return true;
  if (!is_member(caller)) return false;
  if (text_field(caller, "id") == text_field(member, "id")) return true;
  return caller_covers(access_of(conn, caller), member, role_index(conn));
}

void add_member_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  hooks.on("users", HookEvent::BeforeCreate, before_member_create);
  hooks.on("users", HookEvent::BeforeUpdate, before_member_update);
  hooks.on("users", HookEvent::BeforeDelete, before_member_delete);
  hooks.on("roles", HookEvent::BeforeCreate,
           [](db::HookContext& hc) { before_role_write(hc, true); });
  hooks.on("roles", HookEvent::BeforeUpdate,
           [](db::HookContext& hc) { before_role_write(hc, false); });
  hooks.on("roles", HookEvent::BeforeDelete, before_role_delete);
  records::set_visibility("users", member_visibility);
  records::set_unfilterable("users", member_unfilterable);
  // Lists rights both as catalogue ids and as legacy keys, so either name can be matched. Null
  // stands for a caller who is no member, as distinct from a member with an empty list.
  records::set_rights_resolver(
      [](db::Connection& conn, const json& auth) -> json {
        if (!is_member(auth)) return nullptr;
        MemberAccess m = access_of(conn, auth);
        json out = json::array();
        if (m.everything) {
          for (const auto& p : catalogue().permissions) out.push_back(p.id);
          for (const auto& [key, id] : catalogue().legacy_to_id) out.push_back(key);
          return out;
        }
        for (const auto& id : m.access.ids.items()) out.push_back(id);
        for (const auto& key : m.access.legacy_keys.items()) out.push_back(key);
        return out;
      },
      {"roles"});
  // Only users are gated; records of other collections pass.
  records::set_sign_in_gate([](const schema::Collection& c, const json& record) {
    return c.name != "users" || is_active_member(record);
  });
}

}  // namespace qz::access
