/*
 * Sends write commands to a TestHost and checks the files on disk as well as the replies. The
 * cases cover absolute paths, paths relative to a base folder, refusals at both stages and a base
 * folder that is missing.
 */
#include "src/bridge/plugin_fs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;

// Reads in binary so that bytes compare unchanged; a file that cannot be opened gives an empty
// string.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FsPlugin, WritesBytesIntoTheTemporaryFolder) {
  TestHost t;
  const auto file = t.temp() / "print_1.pdf";
  // The data is a list of byte values; 0 and 255 show that it is not handled as text.
  const json args = {{"path", file.string()}, {"data", {37, 80, 68, 70, 0, 255}}};
  const Reply reply = t.call("plugin:fs|write_file", args.dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  // The length 6 is needed because the literal alone would be cut at its zero byte.
  EXPECT_EQ(read(file), std::string("%PDF\0\xff", 6));

  // write_file has no default folder, so a relative path needs baseDir.
  const json relative = {{"path", "print_2.pdf"}, {"data", {1}}, {"baseDir", "Temp"}};
  ASSERT_TRUE(t.call("plugin:fs|write_file", relative.dump()).ok);
  EXPECT_EQ(read(t.temp() / "print_2.pdf"), "\x01");
}

TEST(FsPlugin, WritesTextRelativeToDownloads) {
  TestHost t;
  // Without baseDir, write_text_file falls back to the Downloads folder.
  const json args = {{"path", "menu-export.json"}, {"contents", "{\"items\":[]}"}};
  const Reply reply = t.call("plugin:fs|write_text_file", args.dump());
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(read(t.downloads() / "menu-export.json"), "{\"items\":[]}");
}

TEST(FsPlugin, RefusalsWriteNothing) {
  TestHost t;
  fs::create_directories(t.temp() / "sub");
  // The expected text tells which stage refused: "is not one of Temp, Download" comes from finding
  // the base folder, "is not allowed" from the scope check that follows.
  const struct {
    const char* command;
    json args;
    const char* error_part;
  } cases[] = {
      {"plugin:fs|write_file",
       {{"path", (t.temp() / "sub" / "x.pdf").string()}, {"data", {1}}},
       "is not allowed"},
      {"plugin:fs|write_file",
       {{"path", (t.temp() / ".." / "x").string()}, {"data", {1}}},
       "is not allowed"},
      {"plugin:fs|write_file", {{"path", "x.pdf"}, {"data", {1}}}, "is not one of Temp, Download"},
      {"plugin:fs|write_text_file", {{"path", "../x.json"}, {"contents", "x"}}, "is not allowed"},
      {"plugin:fs|write_text_file",
       {{"path", (t.data() / "app_mode.json").string()}, {"contents", "{}"}},
       "is not allowed"},
      {"plugin:fs|write_text_file",
       {{"path", "x.json"}, {"contents", "x"}, {"baseDir", "Home"}},
       "is not one of Temp, Download"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const Reply reply = t.call(c.command, c.args.dump());
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find(c.error_part), std::string::npos) << reply.error;
  }
  // A failed reply alone would not prove that nothing was written, so the places the refused paths
  // lead to are checked too.
  EXPECT_FALSE(fs::exists(t.temp() / "sub" / "x.pdf"));
  EXPECT_FALSE(fs::exists(t.tree.root() / "x"));
  EXPECT_FALSE(fs::exists(t.data() / "app_mode.json"));
}

TEST(FsPlugin, MissingDownloadsFolderIsSaidPlainly) {
  TestHost t;
  // fs::remove deletes only an empty directory, so this works while nothing has been written to
  // Downloads.
  fs::remove(t.downloads());
  const json args = {{"path", "menu-export.json"}, {"contents", "{}"}};
  const Reply reply = t.call("plugin:fs|write_text_file", args.dump());
  EXPECT_FALSE(reply.ok);
  // The path appears as the page gave it, since the error arises before it is joined to the
  // folder.
  EXPECT_EQ(reply.error, "Cannot write menu-export.json: the Downloads folder " +
                             t.downloads().string() + " does not exist");
}

}  // namespace
}  // namespace quenzo::bridge
