/*
 * Runs the atomic writer on real files in a scratch folder and checks content, mode and the number
 * of folder entries, which gives away a leftover temporary file. The rename failure is forced
 * through test_hooks. That hook and the umask are process-wide, so the tests put them back before
 * they check anything.
 */
#include "src/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "src/data_root/platform_facts_fake.h"

namespace quenzo {
namespace {

namespace fs = std::filesystem;
using platform::read_text;
using platform::ScratchDir;
using platform::write_text;

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t mode_of(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
  return st.st_mode & 07777;
}

TEST(AtomicFile, WritesReplacesAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const auto file = dir.path() / "cloud_config.json";
  ASSERT_EQ(write_file_atomic(file, "first"), std::nullopt);
  ASSERT_EQ(write_file_atomic(file, "second, longer"), std::nullopt);
  EXPECT_EQ(read_text(file), "second, longer");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, CreatedWithItsFinalModeWhateverTheUmask) {
  ScratchDir dir;
  const struct {
    mode_t umask;
    // Umask 077 would cut 0644 down to 0600 at open, so that case passes only through the writer's
    // fchmod.
    mode_t mode;
  } cases[] = {{0, 0600}, {077, 0644}, {022, 0600}};
  for (const auto& c : cases) {
    const mode_t old = ::umask(c.umask);
    // Both numbers go into the name in decimal (0644 with 077 gives f42063), so each case creates
    // a new file.
    const auto file = dir.path() / ("f" + std::to_string(c.mode) + std::to_string(c.umask));
    const auto error = write_file_atomic(file, "secret", c.mode);
    ::umask(old);
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(mode_of(file), c.mode);
  }
}

TEST(AtomicFile, FailedRenameKeepsTheOldFileAndCleansUp) {
  ScratchDir dir;
  const auto file = dir.path() / "app_mode.json";
  write_text(file, "old");
  test_hooks::fail_atomic_renames(EIO);
  const auto error = write_file_atomic(file, "new");
  // Reset before the checks, or later writes in this process would fail too.
  test_hooks::fail_atomic_renames(0);
  EXPECT_EQ(error, "Input/output error");
  EXPECT_EQ(read_text(file), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderIsAnError) {
  ScratchDir dir;
  // ENOENT is not a taken name, so the writer returns at once instead of trying further names.
  EXPECT_EQ(write_file_atomic(dir.path() / "no" / "x.json", "{}"), "No such file or directory");
  EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

TEST(PrettyJson, TwoSpacesSortedKeysNoFinalNewline) {
  // B (0x42) sorts before a (0x61), and the lone byte FF comes out as EF BF BD.
  const nlohmann::json value = {
      {"zeta", 1}, {"alpha", {{"b", true}, {"a", nullptr}}}, {"B", "x\xFF"}};
  EXPECT_EQ(pretty_json(value),
            "{\n"
            "  \"B\": \"x\xEF\xBF\xBD\",\n"
            "  \"alpha\": {\n"
            "    \"a\": null,\n"
            "    \"b\": true\n"
            "  },\n"
            "  \"zeta\": 1\n"
            "}");
}

}  // namespace
}  // namespace quenzo
