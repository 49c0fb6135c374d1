/*
 * Checks link acceptance case by case, including capitals, other schemes, an empty text and a line
 * break after a valid scheme.
 */
#include "src/core/system_opener.h"

#include <gtest/gtest.h>

namespace quenzo {
namespace {

TEST(SystemOpener, OnlyWebPhoneAndMailLinksAreOpened) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://example.com/menu", true},
      {"HTTPS://example.com", true},
      {"tel:+33123456789", true},
      {"mailto:chef@example.com", true},
      {"http://example.com", false},
      {"file:///etc/passwd", false},
      {"quenzo://app/pos", false},
      {"javascript:alert(1)", false},
      {"https://example.com/\n--help", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(is_openable_link(url), ok) << url;
}

// This target fails both the link check and the leading slash check, so the function returns
// before it spawns anything.
TEST(SystemOpener, RefusedLinkStartsNothing) { EXPECT_FALSE(open_with_system("file:///bin/sh")); }

}  // namespace
}  // namespace quenzo
