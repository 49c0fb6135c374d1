/*
 * Checks the path rules against real files in a temporary folder. One table of paths runs through
 * the same list while a picked file, a backup folder and a return point are set up, and the return
 * point is then tried again after the review state is cleared.
 */
#include "src/backup/restore_paths.h"

#include <gtest/gtest.h>

#include "src/backup/auto_backup.h"
#include "src/backup/review_state.h"
#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

TEST(RestorePaths, AcceptOnlyChosenWrittenReturnAndBackupFolderFiles) {
  TempDir dir;
  const fs::path root = dir.path() / "data";
  const fs::path usb = dir.path() / "usb";
  const fs::path elsewhere = dir.path() / "elsewhere";
  for (const auto& f : {root / "backups" / "pre.qbk", usb / "evening.qbk", usb / "in" / "x.qbk",
                        elsewhere / "picked.qbk", elsewhere / "return.qbk", elsewhere / "other.qbk",
                        dir.path() / "usb2" / "y.qbk"})
    write_text(f, "qbk");
  // The link lies in the backup folder but its target does not, so it shows that the target
  // decides.
  fs::create_symlink(elsewhere / "other.qbk", usb / "link.qbk");
  ASSERT_FALSE(write_auto_backup_config(root, {true, usb.string()}));
  // This file is never remembered, so the review state alone can make it acceptable.
  ASSERT_FALSE(set_review_state(root, {true, "2025", (elsewhere / "return.qbk").string()}));

  RestorePaths paths;
  // Its neighbour other.qbk stays refused, which shows that picking one file does not open its
  // folder.
  paths.remember(elsewhere / "picked.qbk");
  const struct {
    fs::path file;
    bool allowed;
  } cases[] = {
      {elsewhere / "picked.qbk", true},
      {elsewhere / "." / "picked.qbk", true},
      {elsewhere / "return.qbk", true},
      {root / "backups" / "pre.qbk", true},
      {usb / "evening.qbk", true},
      {usb / "in" / "x.qbk", true},
      {elsewhere / "other.qbk", false},
      {usb / ".." / "elsewhere" / "other.qbk", false},
      {usb / "link.qbk", false},               // resolves outside the folder
      {dir.path() / "usb2" / "y.qbk", false},  // a folder whose name only starts the same
      {usb, false},
      {"relative.qbk", false},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.allows(c.file, root), c.allowed) << c.file;

  // Once the review ends its return point is no longer special.
  clear_review_state(root);
  // The table accepted this same file, so only the cleared state can explain the refusal.
  EXPECT_FALSE(paths.allows(elsewhere / "return.qbk", root));
  EXPECT_TRUE(same_file_path(usb / "in" / ".." / "evening.qbk", usb / "evening.qbk"));
}

}  // namespace
}  // namespace quenzo::backup
