/*
 * Checks the role file and the running flag against real files in scratch folders. The parser runs
 * over a table of byte strings, the file functions write and then read back exact bytes, and the
 * flag goes through set_server_mode with the write succeeding or failing. The failure tests look
 * at the returned text and the flag in memory, so a role that changed without being persisted
 * would show.
 */
#include "src/data_root/app_mode.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "src/core/atomic_file.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts_fake.h"

namespace quenzo {
namespace {

using platform::CapturedLog;
using platform::read_text;
using platform::ScratchDir;
using platform::write_text;

TEST(AppModeFile, Parsing) {
  // Only a top-level server_mode counts: copies inside other values are neither read as the role
  // nor taken for duplicates. An object without the key gives false, while empty input gives
  // nothing.
  const struct {
    std::string bytes;
    std::optional<bool> mode;
  } cases[] = {
      {R"({"server_mode": true})", true},
      {"{\n  \"server_mode\": false\n}", false},
      {"{}", false},
      {" \n{\"server_mode\":true,\"other\":[1,{\"server_mode\":0}]}\t\n", true},
      {R"({"notes":{"server_mode":1,"server_mode":2},"server_mode":true})", true},
      {R"({"server_mode": "true"})", std::nullopt},
      {R"({"server_mode": 1})", std::nullopt},
      {R"({"server_mode": null})", std::nullopt},
      {"", std::nullopt},
      {R"({"server_mode": true, "server_mode": true})", std::nullopt},
      {R"({"server_mode": true} x)", std::nullopt},
      {R"({"server_mode": true}{})", std::nullopt},
      {"\xEF\xBB\xBF{\"server_mode\": true}", std::nullopt},
      {"[true]", std::nullopt},
      {"true", std::nullopt},
      {"{\"server_mode\": true, \"name\": \"\xFF\"}", std::nullopt},
      {"{\"server_mode\": tru", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_app_mode(c.bytes), c.mode) << c.bytes;
}

TEST(AppModeFile, ExactBytesAndReadBack) {
  ScratchDir dir;
  // A missing file gives nothing rather than false, so callers can tell it from a stored false.
  EXPECT_EQ(read_app_mode(dir.path()), std::nullopt);
  // Neither folder exists yet, so the write has to create the missing parents itself.
  const auto root = dir.path() / "created" / "root";
  ASSERT_EQ(write_app_mode(root, true), std::nullopt);
  EXPECT_EQ(read_text(root / "app_mode.json"), "{\n  \"server_mode\": true\n}");
  EXPECT_EQ(read_app_mode(root), true);
  ASSERT_EQ(write_app_mode(root, false), std::nullopt);
  EXPECT_EQ(read_text(root / "app_mode.json"), "{\n  \"server_mode\": false\n}");
  EXPECT_EQ(read_app_mode(root), false);
}

TEST(ServerModeFlag, SetStoresAndPersists) {
  ScratchDir dir;
  ServerMode flag;
  EXPECT_FALSE(is_server_terminal(&flag));
  EXPECT_FALSE(is_server_terminal(nullptr));
  EXPECT_EQ(set_server_mode(flag, dir.path(), true), std::nullopt);
  EXPECT_TRUE(read_server_mode(flag));
  EXPECT_TRUE(is_server_terminal(&flag));
  EXPECT_EQ(read_app_mode(dir.path()), true);
}

TEST(ServerModeFlag, FailedWriteKeepsThePreviousRoleEverywhere) {
  // A kill between writing and renaming leaves the same files as a failing rename.
  ScratchDir dir;
  ServerMode flag;
  // Starts from true because false is the flag's default: a role that was put back could not be
  // told from one that was never set.
  ASSERT_EQ(set_server_mode(flag, dir.path(), true), std::nullopt);
  CapturedLog log;
  // ENOSPC supplies the system text at the end of the expected error. The failure is switched on
  // for the one call only.
  test_hooks::fail_atomic_renames(ENOSPC);
  const auto error = set_server_mode(flag, dir.path(), false);
  test_hooks::fail_atomic_renames(0);
  EXPECT_EQ(error, "write app_mode: No space left on device");
  EXPECT_TRUE(read_server_mode(flag));
  EXPECT_EQ(read_app_mode(dir.path()), true);
  EXPECT_TRUE(
      log.has("app_lib", "WARN",
              "[Main] Failed to persist app_mode: write app_mode: No space left on device"));
}

TEST(ServerModeFlag, UnwritableRootReportsAndKeepsTheRole) {
  ScratchDir dir;
  // A plain file where a parent folder is needed makes the path impossible to create, whatever
  // rights the process has.
  write_text(dir.path() / "file", "x");
  ServerMode flag;
  const auto error = set_server_mode(flag, dir.path() / "file" / "root", true);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("write app_mode: ")) << *error;
  EXPECT_FALSE(read_server_mode(flag));
}

}  // namespace
}  // namespace quenzo
