/*
 * Runs one table of paths through check_fs_write against a TestHost's folders, after creating the
 * subfolder and links that some rows rely on.
 */
#include "src/bridge/fs_scope.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;

TEST(FsScope, AllowsOnlyEntriesDirectlyInsideTheTwoFolders) {
  TestHost t;
  fs::create_directories(t.temp() / "sub");
  fs::create_symlink(t.data(), t.temp() / "to-data");
  // The test creates no target for this link or the next, so both rows exercise links judged by
  // where they point, not by what exists there.
  fs::create_symlink(t.data() / "x.pdf", t.temp() / "leaves.pdf");
  fs::create_symlink(t.temp() / "y.pdf", t.temp() / "stays.pdf");

  // The row with sub/../x.pdf names an entry of the temporary folder and is still refused for its
  // "..". The missing-folder row is refused because its parent cannot be resolved.
  const struct {
    fs::path path;
    bool allowed;
  } cases[] = {
      {t.temp() / "x.pdf", true},
      {t.temp() / "print_1700000000000.pdf", true},
      {t.downloads() / "menu-export.json", true},
      {t.temp(), true},
      {t.temp() / "stays.pdf", true},
      {t.temp() / "sub" / "x.pdf", false},
      {t.temp() / ".." / "x", false},
      {t.temp() / "sub" / ".." / "x.pdf", false},
      {t.temp() / "to-data" / "x.pdf", false},
      {t.temp() / "leaves.pdf", false},
      {t.data() / "quenzo_settings.db", false},
      {t.tree.root() / "x.pdf", false},
      {"x.pdf", false},
      {t.temp() / "missing-folder" / "x.pdf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto refusal = check_fs_write(c.path, t.host.folders);
    EXPECT_EQ(!refusal.has_value(), c.allowed);
    if (refusal) {
      EXPECT_NE(refusal->find("is not allowed"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quenzo::bridge
