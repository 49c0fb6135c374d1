#include "server/access/permissions.h"

#include <mutex>

#include "server/access/catalogue.h"
#include "server/core/log.h"

namespace qz::access {

namespace {
std::mutex last_roles_mutex;
RoleIndex last_roles;
}  // namespace

RoleIndex last_role_index() {
  std::lock_guard lock(last_roles_mutex);
  return last_roles.empty() ? predefined_role_index() : last_roles;
}

RoleIndex role_index(db::Connection& conn) {
  RoleIndex roles = predefined_role_index();
  try {
    auto st = conn.prepare(
        "SELECT key, name, inherits, grants, default_scope, scopes, system FROM roles");
    while (st.step()) {
      // The predefined roles always come from the catalogue, whatever a stored copy says: their
      // rows are passed over before they are read into a role.
      std::string key = st.text(0);
      if (key.empty() || roles.count(key)) continue;
      json record = {
          {"key", st.text(0)},           {"name", st.text(1)},
          {"inherits", st.text(2)},      {"grants", st.text(3)},
          {"default_scope", st.text(4)}, {"scopes", json::parse(st.text(5), nullptr, false)},
          {"system", st.integer(6) != 0}};
      Role role = role_from_record(record);
      roles[role.id] = std::move(role);
    }
  } catch (const std::exception& e) {
    // Before the roles collection exists only the predefined roles resolve.
    log::debug(std::string("roles unreadable, predefined roles only: ") + e.what());
  }
  std::lock_guard lock(last_roles_mutex);
  last_roles = roles;
  return roles;
}

bool is_member(const json& auth) {
  return auth.is_object() && auth.value("collectionName", json("")) == "users";
}

MemberAccess access_of(db::Connection& conn, const json& auth) {
  if (!is_member(auth)) return {};
  return member_access(auth, role_index(conn));
}

bool holds(db::Connection& conn, const nlohmann::json& auth, std::string_view permission) {
  if (!auth.is_object()) return false;
  if (auth.value("collectionName", json("")) == "_superusers") return true;
  if (!is_member(auth)) return false;
  return access_of(conn, auth).has(std::string(permission));
}

}  // namespace qz::access
