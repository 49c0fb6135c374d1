// The permission catalogue and the predefined roles, read from the pages' own data file (embedded
// at build time), and the resolution of a role, overrides and a legacy list into one access.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qz::access {

using nlohmann::json;

struct Permission {
  std::string id;
  std::string legacy;  // empty when none
  std::vector<std::string> depends_on;
  std::vector<std::string> scopes;  // accepted data scopes, ranked as listed
};

struct Role {
  std::string id;
  std::string name;
  std::string description;
  bool system = false;
  std::vector<std::string> inherits;
  std::string default_scope;  // empty: own
  std::vector<std::string> grants;
  std::map<std::string, std::string> scopes;
};

struct Catalogue {
  std::vector<Permission> permissions;  // in catalogue order
  std::map<std::string, std::size_t> index;
  std::map<std::string, std::string> legacy_to_id;
  std::map<std::string, std::string> id_to_legacy;
  std::vector<Role> predefined_roles;
  std::string login_suffix;

  const Permission* find(const std::string& id) const;
  std::optional<std::string> id_for_legacy(const std::string& key) const;
  std::optional<std::string> legacy_for_id(const std::string& id) const;
};

const Catalogue& catalogue();
// For tests: a catalogue from the two data files' texts.
Catalogue parse_catalogue(const std::string& catalogue_json, const std::string& settings_json);

// A set that keeps insertion order: the migration writes its lists in the order the pages do.
class IdSet {
 public:
  bool contains(const std::string& id) const { return members_.count(id) > 0; }
  void add(const std::string& id) {
    if (members_.insert(id).second) order_.push_back(id);
  }
  void erase(const std::string& id) {
    if (members_.erase(id)) std::erase(order_, id);
  }
  const std::vector<std::string>& items() const { return order_; }
  std::size_t size() const { return order_.size(); }

 private:
  std::vector<std::string> order_;
  std::set<std::string> members_;
};

// What a member holds: catalogue ids, their data scopes and the legacy keys answered to.
struct Access {
  IdSet ids;
  std::map<std::string, std::string> scopes;
  IdSet legacy_keys;
};

// Role records as the `roles` collection stores them (lenient lists, as the pages read them).
Role role_from_record(const json& record);
// A JSON list read leniently: JSON text is parsed, nested lists flattened, non-texts dropped.
std::vector<std::string> lenient_list(const json& value);

using RoleIndex = std::map<std::string, Role>;
RoleIndex predefined_role_index();

Access resolve_effective(const std::string& role_id, const RoleIndex& roles, const json& overrides);
Access effective_from_legacy(const std::vector<std::string>& list);
bool access_has(const Access& access, const std::string& x);

// A member's own access: the role (with overrides) joined with the legacy list, or everything
// for a legacy `admin`; nothing for an inactive member.
struct MemberAccess {
  bool everything = false;
  Access access;
  bool has(const std::string& x) const { return everything || access_has(access, x); }
};
MemberAccess member_access(const json& user, const RoleIndex& roles);

// The legacy migration: the role key and overrides a legacy member moves to.
struct Assignment {
  std::string role_key;
  json overrides = json::object();
};
Assignment assignment_for_user(const std::string& legacy_role,
                               const std::vector<std::string>& legacy_list, const RoleIndex& roles);

}  // namespace qz::access
