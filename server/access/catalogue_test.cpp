/*
 * Checks role resolution and the legacy migration against a table of facts in JSON, and the
 * embedded catalogue by its sizes and lookups. facts() loads the table and fact_roles() builds the
 * role index for it. Each case runs under its own trace name, so a failure shows which one broke.
 */
#include "server/access/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qz::access {
namespace {

// The same fact table runs against the pages' resolution (server/tests/sdk/access_facts.test.ts),
// so a difference between the two fails one side or the other.
json facts() {
  std::ifstream in(std::filesystem::path(QZ_REPO_DIR) / "server/access/effective_facts.json");
  return json::parse(in);
}

// The table's roles go on top of the predefined ones; one with the same key replaces the
// predefined role.
RoleIndex fact_roles(const json& f) {
  RoleIndex roles = predefined_role_index();
  for (const auto& r : f["roles"]) {
    Role role = role_from_record(r);
    roles[role.id] = role;
  }
  return roles;
}

TEST(Catalogue, CountsOfTheDataFile) {
  const Catalogue& cat = catalogue();
  EXPECT_EQ(cat.permissions.size(), 151u);
  EXPECT_EQ(cat.legacy_to_id.size(), 71u);
  EXPECT_EQ(cat.id_to_legacy.size(), 71u);
  EXPECT_EQ(cat.id_for_legacy("invoice_refund"), "sales.refund");
  // find() takes catalogue ids only; a legacy key has to go through id_for_legacy first.
  EXPECT_EQ(cat.find("invoice_refund"), nullptr);
  EXPECT_EQ(cat.predefined_roles.size(), 7u);
  EXPECT_FALSE(cat.login_suffix.empty());
}

TEST(Catalogue, EffectiveAccessFacts) {
  json f = facts();
  RoleIndex roles = fact_roles(f);
  for (const auto& c : f["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    MemberAccess m = member_access(c["user"], roles);
    EXPECT_EQ(m.everything, c.value("everything", false));
    // Expectations a case leaves out are not checked, so each case states only what it is about.
    if (c.contains("size")) {
      EXPECT_EQ(m.access.ids.size(), c["size"].get<std::size_t>());
    }
    if (c.contains("legacyKeyCount")) {
      EXPECT_EQ(m.access.legacy_keys.size(), c["legacyKeyCount"].get<std::size_t>());
    }
    for (const auto& x : c.value("has", json::array())) EXPECT_TRUE(m.has(x)) << x;
    for (const auto& x : c.value("lacks", json::array())) EXPECT_FALSE(m.has(x)) << x;
    const json scopes = c.value("scopes", json::object());
    for (const auto& [id, scope] : scopes.items()) {
      // operator[] adds an empty text for a missing id, so an absent scope shows up as a mismatch
      // instead of an exception.
      EXPECT_EQ(m.access.scopes[id], scope.get<std::string>()) << id;
    }
    for (const auto& id : c.value("noScope", json::array())) {
      EXPECT_EQ(m.access.scopes.count(id), 0u) << id;
    }
  }
}

TEST(Catalogue, LegacyMigrationFacts) {
  json f = facts();
  RoleIndex roles = fact_roles(f);
  for (const auto& c : f["migrations"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::vector<std::string> list;
    for (const auto& x : c["permissions"]) list.push_back(x);
    Assignment a = assignment_for_user(c["role"], list, roles);
    EXPECT_EQ(a.role_key, c["roleKey"].get<std::string>());
    EXPECT_EQ(a.overrides, c["overrides"]);
  }
}

TEST(Catalogue, LenientRoleLists) {
  // The argument is a JSON string that itself holds a list: 3 and the empty text are dropped, and
  // the nesting is flattened in order.
  EXPECT_EQ(lenient_list(json("[\"a\", [\"b\", [\"c\"]], 3, \"\"]")),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(lenient_list(json("not json")).empty());
  EXPECT_TRUE(lenient_list(json("")).empty());
  EXPECT_TRUE(lenient_list(json(42)).empty());
}

}  // namespace
}  // namespace qz::access
