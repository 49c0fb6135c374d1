// Schema-file steps of the access domain.
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "server/access/access_routes.h"
#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/api/fields.h"
#include "server/core/atomic_file.h"
#include "server/core/clock.h"
#include "server/records/migrations.h"
#include "server/records/records.h"

namespace qz::access {

using api::text_field;

namespace {

// A fixed id lets initial_admin recognise the account after its name or email has changed.
constexpr char kAdminId[] = "quenzoadmin0001";

// The column values of a role as JSON. Lists and scopes stay JSON here; sync_system_roles turns
// them into text with dump() when it binds them.
json role_columns(const Role& r) {
  json scopes = json::object();
  for (const auto& [k, v] : r.scopes) scopes[k] = v;
  return {{"name", r.name},     {"description", r.description},     {"inherits", r.inherits},
          {"grants", r.grants}, {"default_scope", r.default_scope}, {"scopes", scopes}};
}

// The predefined roles' rows follow the catalogue; custom rows are never touched.
void sync_system_roles(db::WriteContext& ctx, db::Store&, const schema::Schema&) {
  // Taken once, so the rows written in one run carry the same time.
  std::string now = now_datetime();
  for (const Role& r : catalogue().predefined_roles) {
    json cols = role_columns(r);
    auto st = ctx.conn.prepare("SELECT id FROM roles WHERE key = ?");
    st.bind(1, r.id);
    // Found by key, so an existing row keeps its id and its creation time, while edits to the
    // other catalogue columns are overwritten.
    if (st.step()) {
      ctx.conn.run(
          "UPDATE roles SET name = ?, description = ?, inherits = ?, grants = ?, "
          "default_scope = ?, scopes = ?, system = 1, updated = ? WHERE key = ?",
          {cols["name"].get<std::string>(), cols["description"].get<std::string>(),
           cols["inherits"].dump(), cols["grants"].dump(), cols["default_scope"].get<std::string>(),
           cols["scopes"].dump(), now, r.id});
    } else {
      // Record ids have 15 characters: the key "admin" gives "roleadmin" and six zeros. resize
      // also cuts longer ids, so predefined keys must differ within their first 11 characters.
      std::string id = "role" + r.id;
      id.resize(15, '0');
      ctx.conn.run(
          "INSERT INTO roles (id, key, name, description, inherits, grants, default_scope, "
          "scopes, system, created, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
          {id, r.id, cols["name"].get<std::string>(), cols["description"].get<std::string>(),
           cols["inherits"].dump(), cols["grants"].dump(), cols["default_scope"].get<std::string>(),
           cols["scopes"].dump(), now, now});
    }
  }
}

// Members written before roles existed move to a role key and overrides that keep their access.
void backfill_roles(db::WriteContext& ctx, db::Store&, const schema::Schema&) {
  // Reads through the step's own connection, so roles written earlier in the same transaction are
  // seen.
  RoleIndex roles = role_index(ctx.conn);
  auto st = ctx.conn.prepare(
      "SELECT id, role, permissions FROM users WHERE role_key IS NULL OR role_key = ''");
  // The rows are collected first, so that the updates do not change the table while the query is
  // still walking through it.
  std::vector<json> pending;
  while (st.step())
    pending.push_back({{"id", st.text(0)},
                       {"role", st.text(1)},
                       {"permissions", json::parse(st.text(2), nullptr, false)}});
  for (json& user : pending) {
    // Text that does not parse gives a discarded value, not an exception; it and anything else
    // that is not a list count as no permissions.
    if (!user["permissions"].is_array()) user["permissions"] = json::array();
    backfill_assignment(user, roles);
    // The legacy role named no predefined role, so there is nothing to assign and the row stays as
    // it was.
    if (text_field(user, "role_key").empty()) continue;
    ctx.conn.run("UPDATE users SET role_key = ?, permission_overrides = ? WHERE id = ?",
                 {user["role_key"].get<std::string>(), user["permission_overrides"].dump(),
                  user["id"].get<std::string>()});
  }
}

// Follows the XDG rule that a relative XDG_CONFIG_HOME is ignored: unset, empty or relative values
// fall back to .config under HOME. Without HOME it throws, as there is no sensible place for the
// settings.
std::filesystem::path user_config_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
      throw std::runtime_error("HOME is not set: no folder for initial-admin.json");
    base = std::filesystem::path(home) / ".config";
  }
  return base / "com.dorvask.quenzo";
}

// Draws each character evenly from the alphabet, which must not be empty. libsodium has to be
// started before; initial_admin_settings does so first.
std::string random_text(const char* alphabet, std::size_t length) {
  std::string out;
  std::size_t n = std::strlen(alphabet);
  for (std::size_t i = 0; i < length; ++i)
    out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(n))]);
  return out;
}

struct InitialAdmin {
  std::string password;
  std::string pin;
};

// The installation's settings file, or fresh random values written to it (user-only).
InitialAdmin initial_admin_settings() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  auto file = user_config_dir() / "initial-admin.json";
  std::error_code ec;
  // A file that exists is used or refused, never replaced, so values prepared by the installer
  // survive. A broken or incomplete one stops the step with a message that names the file.
  if (std::filesystem::exists(file, ec)) {
    json doc = json::parse(read_file(file), nullptr, false);
    InitialAdmin a{doc.is_object() ? text_field(doc, "password") : "",
                   doc.is_object() ? text_field(doc, "pin") : ""};
    if (a.password.size() < 6 || !valid_pin(a.pin))
      throw std::runtime_error(file.string() +
                               ": needs \"password\" (at least 6 characters) and \"pin\" (4 to 8 "
                               "digits)");
    return a;
  }
  // The password alphabet leaves out I, O, l, 0 and 1, which are easily misread. Lengths of 12 and
  // 6 meet the limits the branch above sets when the file is read again.
  InitialAdmin a{random_text("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789", 12),
                 random_text("0123456789", 6)};
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  // Written before the account is created: if creation fails, the next run finds the file and uses
  // the same values.
  write_file_atomic(file, json{{"password", a.password}, {"pin", a.pin}}.dump(2) + "\n", 0600);
  // Says where, never what: the values stay in the user-only file.
  std::cout << "Initial password and PIN of \"admin\" written to " << file.string() << std::endl;
  return a;
}

// The built-in `admin` account, seeded once with the installation's initial password and PIN.
void initial_admin(db::WriteContext& ctx, db::Store& store, const schema::Schema& s) {
  const schema::Collection* users = s.find("users");
  if (!users) throw std::runtime_error("the users collection is missing");
  std::string email = "admin" + catalogue().login_suffix;
  // Any one match is enough to stop: the fixed id, the email in any case, or the exact name. An
  // account that was renamed or made by hand is therefore neither duplicated nor reset.
  auto st = ctx.conn.prepare(
      "SELECT 1 FROM users WHERE id = ? OR email = ? COLLATE NOCASE OR name = 'admin'");
  st.bind(1, std::string(kAdminId));
  st.bind(2, email);
  if (st.step()) return;
  // Only reached when the account is missing, so an installation that already has it needs no
  // settings file.
  InitialAdmin a = initial_admin_settings();
  records::Requester root;
  root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  // Both the legacy role and the role key are set, so backfill_roles has nothing to do for this
  // row. Only the hash of the PIN is stored.
  json body = {{"id", kAdminId},
               {"name", "admin"},
               {"username", "admin"},
               {"email", email},
               {"password", a.password},
               {"passwordConfirm", a.password},
               {"role", "admin"},
               {"role_key", "admin"},
               {"permissions", json::array()},
               {"permission_overrides", json::object()},
               {"is_active", true},
               {"pin_hash", hash_pin(a.pin)},
               {"pin_set_at", now_datetime()}};
  records::create_record(ctx, store, s, *users, body, root);
}

}  // namespace

// Schema files refer to the steps by these names, so a renamed step has to be renamed there too.
void add_migration_steps() {
  records::add_migration_step("access.sync_system_roles", sync_system_roles);
  records::add_migration_step("access.backfill_roles", backfill_roles);
  records::add_migration_step("access.initial_admin", initial_admin);
}

}  // namespace qz::access
