/*
 * Checks which targets plugin:shell|open passes to the system opener and which it refuses, with
 * the opener replaced by a lambda that records its target or reports failure. The first test
 * covers links, the second files and folders laid out in the test host's own directories, the
 * third an opener that cannot start. Replies and recorded targets are compared together, so a
 * refusal must also leave the opener uncalled.
 */
#include "src/bridge/plugin_shell.h"

#include <gtest/gtest.h>

#include <fstream>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

TEST(ShellPlugin, OpensOnlyHttpsTelAndMailtoLinks) {
  TestHost t;
  std::vector<std::string> opened;
  t.host.open_link = [&](std::string_view url) {
    // The view is copied into a string, as the text it points to need not outlive the call.
    opened.emplace_back(url);
    return true;
  };
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://wa.me/212600000000?text=Bonjour", true},
      {"tel:+212600000000", true},
      {"mailto:chef@example.com", true},
      {"HTTPS://example.com", true},
      {"http://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"https://example.com/\n--help", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The extra "with" argument names a program; the command declares only "path", and the opener
    // must still receive the bare link.
    const Reply reply = t.call("plugin:shell|open", json{{"path", c.url}, {"with", "sh"}}.dump());
    EXPECT_EQ(reply.ok, c.ok);
    if (!c.ok) {
      const std::string refusal = c.url[0] == '/'
                                      ? "Only documents and folders in the Downloads, temporary "
                                        "or data folders can be opened, not "
                                      : "Only https:, tel: and mailto: links can be opened, not ";
      EXPECT_EQ(reply.error, refusal + c.url);
    }
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://wa.me/212600000000?text=Bonjour",
                                              "tel:+212600000000", "mailto:chef@example.com",
                                              "HTTPS://example.com"}));
}

// Files open from the places the host and the pages write to, by their resolved path; anything
// that could run code, or lies elsewhere, is refused before the opener starts.
TEST(ShellPlugin, OpensDocumentsAndFoldersFromTheTerminalsOwnPlaces) {
  TestHost t;
  std::vector<std::string> opened;
  t.host.open_link = [&](std::string_view target) {
    opened.emplace_back(target);
    return true;
  };
  const auto downloads = t.host.folders.download();
  const auto write = [](const std::filesystem::path& file) {
    // Parent folders are created first, because a stream cannot create a file inside a folder that
    // does not exist, such as exports.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  };
  write(downloads / "Z report.pdf");
  write(t.host.folders.temp() / "ticket.PNG");
  write(t.host.folders.data_root() / "exports" / "sales.csv");
  write(downloads / "run.sh");
  write(downloads / "menu.desktop");
  write(downloads / "tool.pdf");
  // The name ends in .pdf but the owner may execute the file, which is enough for the refusal
  // expected below.
  std::filesystem::permissions(downloads / "tool.pdf", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  write(t.tree.root() / "elsewhere" / "secret.pdf");
  // The link lies in Downloads while its target does not, so this row fails if only the unresolved
  // path is compared with the permitted folders.
  std::filesystem::create_symlink(t.tree.root() / "elsewhere" / "secret.pdf",
                                  downloads / "link.pdf");

  const struct {
    std::string path;
    std::string opened;  // empty: refused
  } cases[] = {
      {(downloads / "Z report.pdf").string(), (downloads / "Z report.pdf").string()},
      {(t.host.folders.temp() / "ticket.PNG").string(),
       (t.host.folders.temp() / "ticket.PNG").string()},
      {(t.host.folders.data_root() / "exports").string(),
       (t.host.folders.data_root() / "exports").string()},
      {(downloads / ".." / "Downloads" / "Z report.pdf").string(),
       (downloads / "Z report.pdf").string()},
      {(downloads / "run.sh").string(), ""},
      {(downloads / "menu.desktop").string(), ""},
      {(downloads / "tool.pdf").string(), ""},
      {(downloads / "link.pdf").string(), ""},
      {(downloads / ".." / "elsewhere" / "secret.pdf").string(), ""},
      {(downloads / "missing.pdf").string(), ""},
      {(downloads / "Z report.pdf").string() + "\n--help", ""},
      {"/etc/passwd", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each row, so that a target recorded for an earlier row cannot satisfy this one.
    opened.clear();
    const Reply reply = t.call("plugin:shell|open", json{{"path", c.path}}.dump());
    EXPECT_EQ(reply.ok, !c.opened.empty()) << reply.error;
    EXPECT_EQ(opened,
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
}

TEST(ShellPlugin, SaysWhenTheOpenerCannotStart) {
  TestHost t;
  t.host.open_link = [](std::string_view) { return false; };
  EXPECT_EQ(t.call("plugin:shell|open", R"({"path":"https://example.com"})").error,
            "Could not start the system opener for https://example.com");
}

}  // namespace
}  // namespace quenzo::bridge
