/*
 * Runs the shipped schema files against a real store in a temporary folder and checks what
 * 0006_access_enforced.json leaves behind. The fixture copies chosen files into a private folder,
 * so a test can stop short of that step, change rows by hand and then apply the rest. One test
 * follows member and role rows and finds a settings file written for it; the other supplies that
 * file itself, first with values that are refused, then with good ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "server/access/access_routes.h"
#include "server/access/pin.h"
#include "server/auth/password.h"
#include "server/core/atomic_file.h"
#include "server/core/ids.h"
#include "server/records/migrations.h"
#include "server/records/records.h"

namespace qz::access {
namespace {

using nlohmann::json;

const std::filesystem::path kShipped = std::filesystem::path(QZ_REPO_DIR) / "pb_migrations";

// A data folder that ran the schema files before access was enforced, then the rest.
class AccessSteps : public ::testing::Test {
 protected:
  // The paths below are built from this one, so it has to stay declared first.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qz-access-" + random_hex(6));
  std::filesystem::path files = dir / "m";
  std::filesystem::path settings = dir / "config" / "com.dorvask.quenzo" / "initial-admin.json";
  std::string saved_config;

  void SetUp() override {
    std::filesystem::create_directories(files);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_config = old;
    // The settings file is looked up under this folder, so the variable must be set before any
    // migration runs. It holds for the whole process, hence the restore in TearDown.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    add_migration_steps();
  }
  void TearDown() override {
    if (saved_config.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // copy_file throws if the target is already there, so a test can ship a given file only once.
  void ship(const std::string& name) { std::filesystem::copy_file(kShipped / name, files / name); }
  void ship_before_access() {
    for (const char* f : {"0001_users.json", "0003_users_access.json", "0004_roles.json",
                          "0005_password_recovery_audit.json"})
      ship(f);
  }
  // `where` is pasted into the SQL as it stands, so pass literals only. No match gives null, which
  // the tests use to check that an account is absent.
  json user(db::Store& store, const std::string& where) {
    auto st = store.reader().prepare("SELECT id FROM users WHERE " + where);
    if (!st.step()) return nullptr;
    return *records::find_record(store.reader(), *store.schema()->find("users"), st.text(0));
  }
};

TEST_F(AccessSteps, BackfillsLegacyMembersResyncsRolesAndSeedsTheAdministrator) {
  ship_before_access();
  db::Store store(dir / "pb");
  records::apply_migrations(store, files);
  store.reader().run(
      "INSERT INTO users (id, email, password, tokenKey, name, role, permissions) VALUES "
      "('legacy000000001', 'old@x.local', 'x', 'k1', 'old', 'cashier', ?), "
      "('legacy000000002', 'odd@x.local', 'x', 'k2', 'odd', 'custom', '[\"user_view\"]')",
      {std::string(R"(["view_dashboard","order_edit"])")});
  // Emptied so that the count of 30 checked below can only come from the step writing the grants
  // again.
  store.reader().run("UPDATE roles SET grants = '[]' WHERE key = 'cashier'");
  ship("0006_access_enforced.json");
  records::apply_migrations(store, files);

  json old = user(store, "name = 'old'");
  EXPECT_EQ(old["role_key"], "cashier");
  EXPECT_EQ(old["permission_overrides"]["grant"], json({"orders.edit"}));
  // Not a predefined role: kept for the pages' own migration, untouched here.
  EXPECT_EQ(user(store, "name = 'odd'")["role_key"], "");
  auto st = store.reader().prepare("SELECT grants, system FROM roles WHERE key = 'cashier'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(json::parse(st.text(0)).size(), 30u);
  EXPECT_EQ(st.integer(1), 1);

  struct stat info {};
  ASSERT_EQ(stat(settings.c_str(), &info), 0);
  // The mask drops the file type bits, so a regular file's 0100600 compares as 0600. Only the
  // owner may read it, since it holds the password and PIN in clear text.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  json written = json::parse(read_file(settings));
  json admin = user(store, "name = 'admin'");
  ASSERT_TRUE(admin.is_object());
  EXPECT_EQ(admin["role"], "admin");
  EXPECT_TRUE(auth::verify_password(written["password"], admin["password"]));
  EXPECT_TRUE(verify_pin_hash(written["pin"], admin["pin_hash"]));
  EXPECT_NE(admin["pin_set_at"], "");
}

TEST_F(AccessSteps, TakesTheInstallationsSettingsAndRefusesABadFile) {
  ship_before_access();
  ship("0006_access_enforced.json");
  std::filesystem::create_directories(settings.parent_path());
  // This is well-formed JSON, so the refusal has to come from the values: a password of three
  // characters and a PIN of two.
  write_file_atomic(settings, R"({"password": "abc", "pin": "12"})", 0600);
  {
    // The block closes this store before a second one opens the same folder.
    db::Store store(dir / "pb");
    try {
      records::apply_migrations(store, files);
      FAIL() << "a bad settings file was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("initial-admin.json"), std::string::npos) << e.what();
    }
    // The refused step must leave no account behind, or the retry below would not start clean.
    EXPECT_TRUE(user(store, "name = 'admin'").is_null());
  }
  write_file_atomic(settings, R"({"password": "chosen-pass", "pin": "97531"})", 0600);
  db::Store store(dir / "pb");
  records::apply_migrations(store, files);
  json admin = user(store, "name = 'admin'");
  EXPECT_TRUE(auth::verify_password("chosen-pass", admin["password"]));
  EXPECT_TRUE(verify_pin_hash("97531", admin["pin_hash"]));
  // A file that was supplied is read but not rewritten, down to the byte.
  EXPECT_EQ(read_file(settings), R"({"password": "chosen-pass", "pin": "97531"})");
}

}  // namespace
}  // namespace qz::access
