/*
 * Runs the clean-up pass on real files whose change times are set relative to a fixed kNow, so the
 * results do not depend on the clock. Beside the age limit, the folder list and links, the tests
 * provoke two kinds of failure through helper classes: ImmutableFolder makes deletion fail and
 * FewFileHandles makes open files scarce. Both change system state and put it back in their
 * destructors; a test skips itself when the system refuses the change.
 */
#include "src/data_root/log_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "src/data_root/app_folders.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts_fake.h"

namespace quenzo {
namespace {

namespace fs = std::filesystem;
using platform::CapturedLog;
using platform::ScratchDir;
using platform::write_text;
using std::chrono::seconds;

const auto kNow = std::chrono::system_clock::time_point(seconds(1765000000));

// Sets the last change to kNow minus by; a negative value gives a time in the future. Call it
// after writing the file, since writing sets the time again.
void age(const fs::path& file, seconds by) {
  fs::last_write_time(file, std::chrono::file_clock::from_sys(kNow - by));
}

TEST(LogCleanup, DeletesOnlyFilesOlderThanSevenDays) {
  ScratchDir dir;
  const auto logs = dir.path() / "logs";
  // The first two cases lie one second apart and pin the limit: 604800 s is kept, 604801 s is
  // deleted. The names vary in extension and depth because neither may matter.
  const struct {
    const char* name;
    seconds age;
    bool kept;
  } cases[] = {
      {"exactly-limit.log", seconds(604800), true},
      {"one-past.log", seconds(604801), false},
      {"future.log", seconds(-3600), true},
      {"fresh.log", seconds(10), true},
      {"old.txt", seconds(9000000), false},
      {"deep/er/still/old.gz", seconds(700000), false},
  };
  for (const auto& c : cases) {
    write_text(logs / c.name, "x");
    age(logs / c.name, c.age);
  }
  fs::create_directories(logs / "empty");
  CapturedLog log;
  // The missing folder comes first, so the test also shows that the pass goes on to the next one.
  clean_log_folders({dir.path() / "missing", logs}, kNow);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(logs / c.name), c.kept) << c.name;
    const std::string line = "[Cleanup] Deleted expired log file: " + (logs / c.name).string();
    EXPECT_EQ(log.has("app_lib", "INFO", line), !c.kept) << c.name;
  }
  // The folder stays although its only file was deleted.
  EXPECT_TRUE(fs::is_directory(logs / "deep" / "er" / "still"));
  EXPECT_TRUE(fs::is_directory(logs / "empty"));
  // One line for each expired file: one-past.log, old.txt and old.gz.
  EXPECT_EQ(log.lines().size(), 3u);  // nothing about the missing folder or the kept files
}

TEST(LogCleanup, BothFoldersAreSweptAndLinksAreNotFollowed) {
  ScratchDir dir;
  const auto first = dir.path() / "root" / "logs";
  const auto second = dir.path() / "state" / "logs";
  const auto outside = dir.path() / "outside" / "precious.log";
  write_text(first / "a.log", "a");
  write_text(second / "b.log", "b");
  write_text(outside, "keep");
  age(first / "a.log", seconds(604801));
  age(second / "b.log", seconds(604801));
  // The outside file is expired too, so it survives only if the link to its folder is not
  // followed.
  age(outside, seconds(604801));
  fs::create_directory_symlink(outside.parent_path(), first / "linked");
  clean_log_folders({first, second}, kNow);
  EXPECT_FALSE(fs::exists(first / "a.log"));
  EXPECT_FALSE(fs::exists(second / "b.log"));
  EXPECT_TRUE(fs::exists(outside));
}

// Marks a folder immutable (its entries cannot be removed, even by root) while it lives.
class ImmutableFolder {
 public:
  // The handle stays open for the object's life because the destructor needs it to clear the flag.
  // Any failed step leaves set_ false, for instance when the file system has no such flags or the
  // process lacks the right to set this one.
  explicit ImmutableFolder(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY)) {
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
    // The set call replaces all flags at once, so the bit is added to those just read.
    flags |= FS_IMMUTABLE_FL;
    set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~ImmutableFolder() {
    int flags = 0;
    // Clears the bit only if this object set it.
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool set() const { return set_; }

 private:
  int fd_;
  bool set_ = false;
};

TEST(LogCleanup, UndeletableFileWarnsAtEveryPassAndThePassGoesOn) {
  ScratchDir dir;
  const auto locked = dir.path() / "logs" / "a-locked";
  write_text(locked / "held.log", "x");
  write_text(dir.path() / "logs" / "b-free.log", "x");
  age(locked / "held.log", seconds(604801));
  age(dir.path() / "logs" / "b-free.log", seconds(604801));
  // Declared after dir and therefore destroyed first: the scratch folder could not be removed
  // while the flag still holds.
  const ImmutableFolder immutable(locked);
  if (!immutable.set()) GTEST_SKIP() << "this file system cannot mark a folder immutable";
  CapturedLog log;
  const std::string warning = "[Cleanup] Failed to delete log file " +
                              (locked / "held.log").string() +
                              " (may be in use/locked): Operation not permitted";
  clean_log_folders({dir.path() / "logs"}, kNow);
  // The file is still there and no failure is remembered between passes, so the second pass warns
  // again.
  clean_log_folders({dir.path() / "logs"}, kNow);
  std::size_t warnings = 0;
  // Each comparison adds 0 or 1. Only the end of the line is compared, so what stands before the
  // level does not matter.
  for (const auto& line : log.lines()) warnings += line.ends_with("[WARN] " + warning);
  EXPECT_EQ(warnings, 2u);
  EXPECT_FALSE(fs::exists(dir.path() / "logs" / "b-free.log"));
  EXPECT_TRUE(fs::exists(locked / "held.log"));
}

// Lowers the process's open-file limit to a few more than it has open, while it lives.
class FewFileHandles {
 public:
  explicit FewFileHandles(std::size_t spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Counts the entries of /proc/self/fd, one for each open handle. The handle that does the
    // listing is among them and is closed again after the loop.
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++open;
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit keeps its value, so the destructor can raise
    // the soft one again without special rights.
    lowered.rlim_cur = open + spare;
    set_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~FewFileHandles() {
    if (set_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

TEST(LogCleanup, AFolderThatCannotBeOpenedIsSkippedAndTheWalkGoesOn) {
  ScratchDir dir;
  const auto logs = dir.path() / "logs";
  // A chain of folders deeper than the files the process may still open, an old log at each
  // level: the deepest folders cannot be opened, the logs beside the chain above them still go.
  // Several logs per level, so that on any file system's listing order some come after the
  // next level.
  std::vector<fs::path> shallow;
  fs::path at = logs;
  // Sixty levels stand against 16 spare handles, so a walk that kept one folder open per level
  // would run out on the way down.
  for (int depth = 0; depth < 60; ++depth) {
    fs::create_directories(at / "x");
    for (const char* name : {"a", "b", "c", "d"}) {
      const auto file = at / ("old-" + std::to_string(depth) + name + ".log");
      write_text(file, "x");
      age(file, seconds(700000));
      // Levels 0 to 5 are checked, 24 files in all. They lie well within the 16 handles, even for
      // a walk that holds one per level.
      if (depth < 6) shallow.push_back(file);
    }
    at /= "x";
  }
  write_text(logs / "beside.log", "x");
  age(logs / "beside.log", seconds(700000));
  {
    // The block restores the limit before the checks and before the scratch folder is removed.
    const FewFileHandles few(16);
    if (!few.set()) GTEST_SKIP() << "the open-file limit cannot be lowered";
    clean_log_folders({logs}, kNow);
  }
  for (const auto& file : shallow) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(logs / "beside.log"));
}

TEST(LogCleanup, FoldersAreTheDataRootLogsThenTheApplicationLogFolder) {
  // The comparison includes the order, with the data root's logs first.
  EXPECT_EQ(log_cleanup_folders(),
            (std::vector<fs::path>{data_root().path / "logs", app_log_dir()}));
}

}  // namespace
}  // namespace quenzo
