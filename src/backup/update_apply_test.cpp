/*
 * Exercises the start-up swap with a real signed package instead of a mock. The fixture builds an
 * install folder and a package, signs it with the minisign tool and stages it through
 * install_update, so each test begins where a restart after a download would. The tests then apply
 * it unchanged, after altering it, and without a key, and check the files in both folders. The
 * names kept beside the executable are tested on their own, without the fixture.
 */
#include "src/backup/update_apply.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include "src/backup/test_support.h"
#include "src/testing/base64.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

using quenzo::testing::base64;

TEST(KeptBesideExecutable, TheTerminalsOwnEntries) {
  for (const char* name : {"data", "data.mig.lock", "data.mig_1718000000", ".migration_failed"}) {
    EXPECT_TRUE(is_kept_beside_executable(name)) << name;
  }
  // Near misses: "database" and "data.db" start with "data" but are part of the package.
  for (const char* name : {"quenzo", "database", "data.db", "lib"}) {
    EXPECT_FALSE(is_kept_beside_executable(name)) << name;
  }
}

// An install folder with the running version and the terminal's data beside it, and a 2.0.2
// package (tar.gz) staged and signed with a key minisign makes for the test.
class StagedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Signing and packing use outside tools, so a machine without them skips these tests instead
    // of failing.
    if (std::system("command -v minisign >/dev/null 2>&1 && command -v tar >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no minisign or tar";
    }
    write_text(install_ / "quenzo", "2.0.1 binary");
    // This file is absent from the package, which later shows that lib is replaced as a whole and
    // not merged.
    write_text(install_ / "lib" / "old.so", "old library");
    write_text(install_ / "data" / "quenzo_settings.db", "settings");
    write_text(install_ / "data.mig_17" / "x", "migration leftover");

    const fs::path tree = dir_.path() / "tree";
    write_text(tree / "quenzo", "2.0.2 binary");
    write_text(tree / "lib" / "new.so", "new library");
    // The package carries its own data folder on purpose, to show that it does not replace the
    // terminal's.
    write_text(tree / "data" / "quenzo_settings.db", "must not overwrite");
    // write_text sets no execute bit; tar records the one set here, and the swap test looks for
    // it.
    run("chmod 755 " + (tree / "quenzo").string());
    run("tar czf " + (staging_ / "package").string() + " -C " + tree.string() + " quenzo lib data");
    // -W makes a key without a password, so the tool does not stop to ask for one.
    run("minisign -G -W -p " + key("pub") + " -s " + key("key") + " >/dev/null");
    run("minisign -S -s " + key("key") + " -m " + (staging_ / "package").string() + " -x " +
        (staging_ / "package.minisig").string() + " >/dev/null");
    // The setting takes the text of the whole public key file encoded as base64, while the
    // signature file is used as minisign writes it.
    settings_.pubkey = base64(read_text(key("pub")));
    // Leaves pending.json in staging, without which apply_staged_update would do nothing.
    ASSERT_EQ(install_update(staging_, settings_), std::nullopt);
  }
  // A failing command marks the test as failed but returns only from this helper, not from SetUp.
  void run(const std::string& command) const {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string key(const std::string& ext) const { return (dir_.path() / ("k." + ext)).string(); }

  TempDir dir_;
  fs::path install_ = dir_.path() / "install";
  // Members are initialised in declaration order, so dir_ must stay above this one. The folder has
  // to exist before tar writes the package into it.
  fs::path staging_ = [this] {
    fs::create_directories(dir_.path() / "staging");
    return dir_.path() / "staging";
  }();
  UpdaterSettings settings_;
};

TEST_F(StagedPackage, SwapsThePackageInAndLeavesTheDataAlone) {
  const auto outcome = apply_staged_update(staging_, install_, settings_);
  ASSERT_EQ(outcome.state, StagedUpdate::Applied) << outcome.error;
  EXPECT_EQ(read_text(install_ / "quenzo"), "2.0.2 binary");
  EXPECT_TRUE(fs::exists(install_ / "lib" / "new.so"));
  EXPECT_FALSE(fs::exists(install_ / "lib" / "old.so"));
  EXPECT_EQ(read_text(install_ / "data" / "quenzo_settings.db"), "settings");
  EXPECT_EQ(read_text(install_ / "data.mig_17" / "x"), "migration leftover");
  EXPECT_NE(fs::status(install_ / "quenzo").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(staging_ / "pending.json"));
  // Nothing staged any more: the next start does nothing.
  EXPECT_EQ(apply_staged_update(staging_, install_, settings_).state, StagedUpdate::None);
}

TEST_F(StagedPackage, APackageAlteredAfterStagingIsRefusedAtStart) {
  // The signature and the marker stay as they were, so the mismatch can be found only by verifying
  // again at start.
  write_text(staging_ / "package", "swapped after the download");
  const auto outcome = apply_staged_update(staging_, install_, settings_);
  EXPECT_EQ(outcome.state, StagedUpdate::Refused);
  EXPECT_EQ(outcome.error, "the update package does not match its signature");
  EXPECT_EQ(read_text(install_ / "quenzo"), "2.0.1 binary");
  EXPECT_FALSE(fs::exists(staging_ / "package"));
}

TEST_F(StagedPackage, WithoutAKeyNothingIsApplied) {
  // Cleared after staging, so the refusal comes from the start-up step and not from
  // install_update.
  settings_.pubkey.clear();
  const auto outcome = apply_staged_update(staging_, install_, settings_);
  EXPECT_EQ(outcome.state, StagedUpdate::Refused);
  EXPECT_EQ(read_text(install_ / "quenzo"), "2.0.1 binary");
}

}  // namespace
}  // namespace quenzo::backup
