/*
 * Works out which rights a member holds, from the embedded permission data, role records and the
 * member's own record. catalogue() parses the data on first use, and role_from_record and
 * predefined_role_index supply the roles. member_access then picks the path: resolve_effective for
 * a role key, effective_from_legacy for the old list, or a plain everything flag. access_has
 * answers on the result for catalogue ids and legacy keys alike. assignment_for_user runs the
 * other way and turns a legacy role and list into a role key with overrides.
 */
#include "server/access/catalogue.h"

#include <stdexcept>

#include "server/access/embedded_catalogue.h"

namespace qz::access {

namespace {

std::vector<std::string> strings_of(const json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// An unknown scope ranks below own, so in widen it cannot push out a known one.
int scope_rank(const std::string& scope) {
  if (scope == "own") return 0;
  if (scope == "branch") return 1;
  if (scope == "all") return 2;
  return -1;
}

// Scopes only grow here: held branch with next own stays branch, while next all makes it all. The
// first scope for an id is stored as it is.
void widen(std::map<std::string, std::string>& scopes, const std::string& id,
           const std::string& next) {
  auto it = scopes.find(id);
  if (it == scopes.end())
    scopes[id] = next;
  else if (scope_rank(next) > scope_rank(it->second))
    it->second = next;
}

Role role_from_catalogue(const json& r) {
  Role role;
  role.id = r.value("id", "");
  role.name = r.value("name", role.id);
  role.description = r.value("description", "");
  role.system = r.value("system", false);
  role.inherits = strings_of(r.value("inherits", json::array()));
  role.default_scope = r.value("defaultScope", "");
  role.grants = strings_of(r.value("grants", json::array()));
  if (auto s = r.find("scopes"); s != r.end() && s->is_object())
    for (const auto& [k, v] : s->items())
      if (v.is_string()) role.scopes[k] = v.get<std::string>();
  return role;
}

void flatten(const json& value, std::vector<std::string>& out) {
  if (value.is_array()) {
    for (const auto& item : value) flatten(item, out);
  } else if (value.is_string() && !value.get<std::string>().empty()) {
    out.push_back(value.get<std::string>());
  }
}

struct RolePart {
  IdSet ids;
  std::map<std::string, std::string> scopes;
};

void expand_grant(const Catalogue& cat, const std::string& entry, IdSet& into) {
  if (entry == "*") {
    for (const auto& p : cat.permissions) into.add(p.id);
  } else if (entry.size() >= 2 && entry.ends_with(".*")) {
    // Only the star is cut and the dot stays, so sales.* becomes the prefix "sales." and takes
    // sales.refund, but no id that merely begins with the same letters.
    std::string prefix = entry.substr(0, entry.size() - 1);
    for (const auto& p : cat.permissions)
      if (p.id.starts_with(prefix)) into.add(p.id);
  } else if (cat.find(entry)) {
    into.add(entry);
  }
}

// Walks the inherited roles depth first. visited is shared by the whole walk, so a cycle ends and
// a parent reached by two paths adds its rights once; an unknown or repeated role returns an empty
// part.
RolePart resolve_role(const Catalogue& cat, const std::string& id, const RoleIndex& roles,
                      std::set<std::string>& visited) {
  RolePart part;
  auto it = roles.find(id);
  if (it == roles.end() || visited.count(id)) return part;
  visited.insert(id);
  const Role& role = it->second;
  for (const auto& parent : role.inherits) {
    RolePart inherited = resolve_role(cat, parent, roles, visited);
    for (const auto& pid : inherited.ids.items()) part.ids.add(pid);
    for (const auto& [pid, scope] : inherited.scopes) widen(part.scopes, pid, scope);
  }
  for (const auto& entry : role.grants) expand_grant(cat, entry, part.ids);
  // Runs over inherited ids too, so a role's default scope can widen what a parent gave; widen
  // keeps it from narrowing that.
  for (const auto& pid : part.ids.items()) {
    const Permission* p = cat.find(pid);
    if (!p || p->scopes.empty()) continue;
    std::string wanted = role.default_scope.empty() ? "own" : role.default_scope;
    if (auto s = role.scopes.find(pid); s != role.scopes.end()) wanted = s->second;
    // A scope the permission does not list falls back to the last one listed: with own and branch
    // accepted, a wanted all becomes branch.
    bool accepted = std::find(p->scopes.begin(), p->scopes.end(), wanted) != p->scopes.end();
    widen(part.scopes, pid, accepted ? wanted : p->scopes.back());
  }
  return part;
}

Access with_legacy_keys(const Catalogue& cat, IdSet ids,
                        std::map<std::string, std::string> scopes) {
  Access out;
  for (const auto& id : ids.items())
    if (auto key = cat.legacy_for_id(id)) out.legacy_keys.add(*key);
  out.ids = std::move(ids);
  out.scopes = std::move(scopes);
  return out;
}

// Empty lists are left out, so a member who matches the role exactly gets {} and counts as having
// no overrides.
json pack_overrides(const std::vector<std::string>& grant, const std::vector<std::string>& revoke) {
  json out = json::object();
  if (!grant.empty()) out["grant"] = grant;
  if (!revoke.empty()) out["revoke"] = revoke;
  return out;
}

std::string text_of(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The pointer leads into permissions and holds only while that vector stays unchanged and alive.
const Permission* Catalogue::find(const std::string& id) const {
  auto it = index.find(id);
  return it == index.end() ? nullptr : &permissions[it->second];
}

std::optional<std::string> Catalogue::id_for_legacy(const std::string& key) const {
  auto it = legacy_to_id.find(key);
  if (it == legacy_to_id.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Catalogue::legacy_for_id(const std::string& id) const {
  auto it = id_to_legacy.find(id);
  if (it == id_to_legacy.end()) return std::nullopt;
  return it->second;
}

Catalogue parse_catalogue(const std::string& catalogue_json, const std::string& settings_json) {
  json data = json::parse(catalogue_json);
  json settings = json::parse(settings_json);
  Catalogue cat;
  for (const auto& p : data.at("permissions")) {
    Permission perm;
    perm.id = p.at("id").get<std::string>();
    perm.legacy = p.value("legacy", "");
    perm.depends_on = strings_of(p.value("dependsOn", json::array()));
    perm.scopes = strings_of(p.value("scopes", json::array()));
    // Taken before push_back, so the size is the position the entry is about to get.
    cat.index[perm.id] = cat.permissions.size();
    if (!perm.legacy.empty()) cat.legacy_to_id[perm.legacy] = perm.id;
    cat.permissions.push_back(std::move(perm));
  }
  // Kept in a named variable because items() only refers to its object; on a temporary the loop
  // would read freed data.
  const json extra = data.value("extraLegacyIds", json::object());
  for (const auto& [key, id] : extra.items()) cat.legacy_to_id[key] = id.get<std::string>();
  // Built once both sources of keys are in. If two keys name one id, the later key in sorted order
  // wins.
  for (const auto& [key, id] : cat.legacy_to_id) cat.id_to_legacy[id] = key;
  for (const auto& r : data.at("predefinedRoles"))
    cat.predefined_roles.push_back(role_from_catalogue(r));
  cat.login_suffix = settings.at("loginSuffix").get<std::string>();
  return cat;
}

const Catalogue& catalogue() {
  static const Catalogue cat = parse_catalogue(embedded::kCatalogue, embedded::kSettings);
  return cat;
}

std::vector<std::string> lenient_list(const json& value) {
  std::vector<std::string> out;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) return out;
    // With exceptions off, bad text gives a discarded value; parsed text that is no array ends as
    // an empty list.
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) flatten(parsed.is_array() ? parsed : json::array(), out);
    return out;
  }
  if (value.is_array()) flatten(value, out);
  return out;
}

Role role_from_record(const json& record) {
  Role role;
  role.id = text_of(record, "key");
  role.name = text_of(record, "name");
  if (role.name.empty()) role.name = role.id;
  role.description = text_of(record, "description");
  role.system = record.value("system", json(false)) == true;
  role.inherits = lenient_list(record.value("inherits", json()));
  role.grants = lenient_list(record.value("grants", json()));
  role.default_scope = text_of(record, "default_scope");
  if (auto s = record.find("scopes"); s != record.end() && s->is_object())
    for (const auto& [k, v] : s->items())
      if (v.is_string()) role.scopes[k] = v.get<std::string>();
  return role;
}

RoleIndex predefined_role_index() {
  RoleIndex out;
  for (const auto& r : catalogue().predefined_roles) out[r.id] = r;
  return out;
}

// The order of steps settles conflicts: role, grants, revokes, scope overrides, dependencies. An
// id both granted and revoked ends up absent, and with an empty or unknown role only the overrides
// count.
Access resolve_effective(const std::string& role_id, const RoleIndex& roles,
                         const json& overrides) {
  const Catalogue& cat = catalogue();
  RolePart part;
  if (!role_id.empty()) {
    std::set<std::string> visited;
    part = resolve_role(cat, role_id, roles, visited);
  }
  const json none = json::object();
  const json& o = overrides.is_object() ? overrides : none;
  std::vector<std::string> grant = strings_of(o.value("grant", json::array()));
  std::vector<std::string> revoke_list = strings_of(o.value("revoke", json::array()));
  std::set<std::string> revoke(revoke_list.begin(), revoke_list.end());
  IdSet ids = part.ids;
  auto scopes = part.scopes;
  for (const auto& id : grant)
    if (cat.find(id)) ids.add(id);
  for (const auto& id : revoke_list) {
    ids.erase(id);
    scopes.erase(id);
  }
  // Assigned directly instead of through widen, so an override can also narrow the role's scope.
  // It follows grants and revokes because only ids held by then count.
  if (auto s = o.find("scopes"); s != o.end() && s->is_object())
    for (const auto& [id, scope] : s->items()) {
      const Permission* p = cat.find(id);
      if (ids.contains(id) && p && !p->scopes.empty() && scope.is_string())
        scopes[id] = scope.get<std::string>();
    }
  // Repeats until a pass adds nothing. If a needs b and b needs c, the first pass adds b, the
  // second c, and the third ends the loop. A revoked dependency stays out, while the right that
  // needs it stays in.
  for (bool added = true; added;) {
    added = false;
    // A copy, because ids.add grows the vector that items() refers to.
    std::vector<std::string> snapshot = ids.items();
    for (const auto& id : snapshot) {
      const Permission* p = cat.find(id);
      if (!p) continue;
      for (const auto& dep : p->depends_on)
        if (!ids.contains(dep) && !revoke.count(dep)) {
          ids.add(dep);
          added = true;
        }
    }
  }
  return with_legacy_keys(cat, std::move(ids), std::move(scopes));
}

// Keys without a catalogue id are kept, so access_has still answers for them. No dependencies or
// scopes are added.
Access effective_from_legacy(const std::vector<std::string>& list) {
  const Catalogue& cat = catalogue();
  Access out;
  for (const auto& entry : list) {
    out.legacy_keys.add(entry);
    if (auto id = cat.id_for_legacy(entry)) out.ids.add(*id);
  }
  return out;
}

// x may be an id or a legacy key. With invoice_refund paired to sales.refund, holding the id
// answers for the key through id_for_legacy, and holding only the key answers for the id through
// legacy_for_id.
bool access_has(const Access& access, const std::string& x) {
  const Catalogue& cat = catalogue();
  if (access.ids.contains(x) || access.legacy_keys.contains(x)) return true;
  if (auto id = cat.id_for_legacy(x); id && access.ids.contains(*id)) return true;
  if (!cat.find(x)) return false;
  auto key = cat.legacy_for_id(x);
  return key && access.legacy_keys.contains(*key);
}

// A record without is_active counts as active. The everything flag comes from the legacy role text
// alone; a role_key of admin is resolved through roles like the others.
MemberAccess member_access(const json& user, const RoleIndex& roles) {
  MemberAccess out;
  if (!user.is_object()) return out;
  if (auto active = user.find("is_active"); active != user.end() && *active == false) return out;
  if (text_of(user, "role") == "admin") {
    out.everything = true;
    return out;
  }
  std::vector<std::string> legacy = strings_of(user.value("permissions", json::array()));
  Access from_legacy = effective_from_legacy(legacy);
  std::string role_key = text_of(user, "role_key");
  if (role_key.empty()) {
    out.access = std::move(from_legacy);
    return out;
  }
  json overrides = user.value("permission_overrides", json::object());
  out.access = resolve_effective(role_key, roles, overrides);
  // Joined after the overrides, so a right the legacy list carries is held even if they revoke it.
  // It brings no scope.
  for (const auto& id : from_legacy.ids.items()) out.access.ids.add(id);
  for (const auto& key : from_legacy.legacy_keys.items()) out.access.legacy_keys.add(key);
  return out;
}

// Compares the legacy keys the role gives with those the member held: role keys a, b and held b, c
// grant the id of c and revoke the id of a. Other role texts leave role_key empty, so listed keys
// with an id become grants.
Assignment assignment_for_user(const std::string& legacy_role,
                               const std::vector<std::string>& legacy_list,
                               const RoleIndex& roles) {
  Assignment out;
  if (legacy_role == "admin") {
    out.role_key = "admin";
    return out;
  }
  if (legacy_role == "manager" || legacy_role == "cashier" || legacy_role == "waiter")
    out.role_key = legacy_role;
  const Catalogue& cat = catalogue();
  IdSet role_keys;
  if (!out.role_key.empty())
    role_keys = resolve_effective(out.role_key, roles, json::object()).legacy_keys;
  std::set<std::string> held(legacy_list.begin(), legacy_list.end());
  std::vector<std::string> grant, revoke;
  for (const auto& entry : legacy_list) {
    auto id = cat.id_for_legacy(entry);
    if (id && !role_keys.contains(entry) &&
        std::find(grant.begin(), grant.end(), *id) == grant.end())
      grant.push_back(*id);
  }
  // These keys came from id_to_legacy, which is built out of legacy_to_id, so the reverse lookup
  // has a value to dereference.
  for (const auto& key : role_keys.items())
    if (!held.count(key)) revoke.push_back(*cat.id_for_legacy(key));
  out.overrides = pack_overrides(grant, revoke);
  return out;
}

}  // namespace qz::access
