#include "src/bridge/plugin_shell.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

TEST(ShellPlugin, OpensOnlyHttpsTelAndMailtoLinks) {
  TestHost t;
  std::vector<std::string> opened;
  t.host.open_link = [&](std::string_view url) {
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
    const Reply reply = t.call("plugin:shell|open", json{{"path", c.url}, {"with", "sh"}}.dump());
    EXPECT_EQ(reply.ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(reply.error,
                std::string("Only https:, tel: and mailto: links can be opened, not ") + c.url);
    }
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://wa.me/212600000000?text=Bonjour",
                                              "tel:+212600000000", "mailto:chef@example.com",
                                              "HTTPS://example.com"}));
}

TEST(ShellPlugin, SaysWhenTheOpenerCannotStart) {
  TestHost t;
  t.host.open_link = [](std::string_view) { return false; };
  EXPECT_EQ(t.call("plugin:shell|open", R"({"path":"https://example.com"})").error,
            "Could not start the system opener for https://example.com");
}

}  // namespace
}  // namespace quenzo::bridge
