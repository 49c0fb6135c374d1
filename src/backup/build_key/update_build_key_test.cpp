// Run by build_key_run.cmake from a build configured with -DQUENZO_UPDATE_PUBKEY and
// -DQUENZO_UPDATE_ENDPOINTS, from a copy of this program in its own folder: the key the build
// embeds is the one the check, the staging and the swap at the next start trust.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/backup/update_apply.h"
#include "src/backup/update_server_fixture.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

class BuildKey : public UpdateServer {
 protected:
  void SetUp() override {
    const char* keys = std::getenv("QZ_BUILD_UPDATE_KEYS");
    if (keys == nullptr) GTEST_SKIP() << "not run from a build given an update key";
    UpdateServer::SetUp();
    if (IsSkipped()) return;
    // "test" signs with the key the build was given; "other" stays a stranger.
    for (const char* ext : {"pub", "key"}) {
      fs::copy_file(fs::path(keys) / (std::string("build.") + ext), key("test", ext),
                    fs::copy_options::overwrite_existing);
    }
    const fs::path tree = dir_.path() / "tree";
    write_text(tree / "quenzo", "the new program");
    write_text(tree / "lib" / "new.so", "new library");
    run("tar czf " + (dir_.path() / "package.tgz").string() + " -C " + tree.string() +
        " quenzo lib");
    package_ = read_text(dir_.path() / "package.tgz");
  }
};

TEST_F(BuildKey, ChecksStagesAndSwapsWithTheBuildsKeyAndRefusesAnother) {
  auto built = updater_from_app_config();
  ASSERT_TRUE(std::holds_alternative<UpdaterSettings>(built)) << std::get<std::string>(built);
  UpdaterSettings s = std::get<UpdaterSettings>(built);
  EXPECT_EQ(s.pubkey, pubkey("test"));
  EXPECT_EQ(s.endpoints, std::vector<std::string>{std::getenv("QZ_BUILD_UPDATE_ENDPOINT")});
  s.endpoints = {url("/latest.json")};
  s.allow_loopback_http = true;

  const fs::path program = fs::read_symlink("/proc/self/exe");
  const std::string running = read_text(program);
  const fs::path root = dir_.path() / "root";
  write_text(root / "pb_data" / "data.db", "records");
  auto c = client();
  auto quiet = [](const std::string&) {};

  // Another key: refused at the check, nothing staged, the next start changes nothing.
  offer("99.0.0", "other");
  EXPECT_EQ(check_and_apply_update(c, s, root, quiet),
            "Update install failed: the update was signed with another key");
  EXPECT_FALSE(fs::exists(update_staging_dir(root) / "pending.json"));
  EXPECT_EQ(apply_staged_update_at_start(root).state, StagedUpdate::None);

  // Staged under another key (a build trusting it wrote the mark): the start refuses it.
  offer("99.0.0", "test");
  ASSERT_EQ(check_and_apply_update(c, s, root, quiet), std::nullopt);
  const fs::path staging = update_staging_dir(root);
  run("minisign -S -s " + key("other", "key") + " -m " + (staging / "package").string() + " -x " +
      (staging / "package.minisig").string() + " >/dev/null");
  EXPECT_EQ(apply_staged_update_at_start(root).state, StagedUpdate::Refused);
  EXPECT_EQ(read_text(program), running);
  EXPECT_FALSE(fs::exists(program.parent_path() / "lib"));

  // The build's key: checked, staged, swapped in at the next start.
  ASSERT_EQ(check_and_apply_update(c, s, root, quiet), std::nullopt);
  ASSERT_TRUE(fs::exists(staging / "pending.json"));
  const auto outcome = apply_staged_update_at_start(root);
  ASSERT_EQ(outcome.state, StagedUpdate::Applied) << outcome.error;
  EXPECT_EQ(read_text(program), "the new program");
  EXPECT_EQ(read_text(program.parent_path() / "lib" / "new.so"), "new library");
}

}  // namespace
}  // namespace quenzo::backup
