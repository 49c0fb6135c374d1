/*
 * Runs the path commands through a test host from one table of calls, where a row holds the
 * command, its arguments, whether it should succeed and the value or error text to expect. The
 * rows cover base directories, joining, normalizing and taking a path apart, along with refusals
 * for an unknown directory, a missing parent or extension and an argument of the wrong type.
 */
#include "src/bridge/plugin_path.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

TEST(PathPlugin, AnswersPathTexts) {
  TestHost t;
  const std::string temp = t.temp().string();
  const struct {
    const char* command;
    json args;
    bool ok;
    json answer;  // value, or the error text
  } cases[] = {
      {"resolve_directory", {{"directory", "Temp"}}, true, temp},
      {"resolve_directory",
       {{"directory", "Download"}, {"path", "menu.json"}},
       true,
       (t.downloads() / "menu.json").string()},
      {"resolve_directory", {{"directory", "Pictures"}}, false, "Unknown base directory Pictures"},
      {"join", {{"paths", {temp, "print_1.pdf"}}}, true, temp + "/print_1.pdf"},
      {"join", {{"paths", {"a/", "./b", "../c"}}}, true, "a/c"},
      {"join",
       {{"paths", {"a", 1}}},
       false,
       "invalid args `paths` for command `plugin:path|join`: invalid type: integer `1`, expected "
       "a string"},
      {"normalize", {{"path", "/a//b/./c/"}}, true, "/a/b/c"},
      {"dirname", {{"path", "/a/b.pdf"}}, true, "/a"},
      {"dirname", {{"path", "/"}}, false, "Path has no parent folder"},
      {"basename", {{"path", "/a/b.pdf"}}, true, "b.pdf"},
      {"basename", {{"path", "/a/b.pdf"}, {"ext", ".pdf"}}, true, "b"},
      {"extname", {{"path", "/a/b.pdf"}}, true, "pdf"},
      {"extname", {{"path", "/a/b"}}, false, "Path has no extension"},
      {"is_absolute", {{"path", "/a"}}, true, true},
      {"is_absolute", {{"path", "a"}}, true, false},
  };
  // Joining resolves dot segments as well: "a/", "./b" and "../c" make a/b/../c, which is answered
  // as a/c.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    const Reply reply = t.call(plugin_command("path", c.command), c.args.dump());
    ASSERT_EQ(reply.ok, c.ok) << reply.error;
    // One column serves both outcomes, so the error text is wrapped as json to compare with it.
    EXPECT_EQ(reply.ok ? reply.value : json(reply.error), c.answer);
  }
}

}  // namespace
}  // namespace quenzo::bridge
