/*
 * Checks, in temporary folders, that a superuser pair is written once with user-only access, read
 * back unchanged, replaced when its file is damaged, and different from one file to the next.
 */
#include "src/data_server/superuser_credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace quenzo {
namespace {

TEST(SuperuserCredentials, CreatedOnceUserOnlyAndKept) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qz-cred-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto file = dir / "com.dorvask.quenzo" / "superuser.json";
  const auto first = load_or_create_superuser_credentials(file);
  EXPECT_EQ(first.identity, "pos@quenzo.host");
  EXPECT_EQ(first.identity.size(), 15u);
  EXPECT_EQ(first.password.size(), 10u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The file exists by now, so an equal password shows that it was read and not made again.
  const auto again = load_or_create_superuser_credentials(file);
  EXPECT_EQ(again.password, first.password);

  // A damaged file is set aside and a new pair made.
  std::ofstream(file, std::ios::trunc) << "{not json";
  const auto fresh = load_or_create_superuser_credentials(file);
  EXPECT_EQ(fresh.password.size(), 10u);
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".invalid"));
  std::filesystem::remove_all(dir);
}

TEST(SuperuserCredentials, PasswordsDiffer) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qz-cred2-" + std::to_string(::getpid()));
  // The test makes no folder first; the loader creates it.
  const auto a = load_or_create_superuser_credentials(dir / "a.json");
  const auto b = load_or_create_superuser_credentials(dir / "b.json");
  EXPECT_NE(a.password, b.password);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quenzo
