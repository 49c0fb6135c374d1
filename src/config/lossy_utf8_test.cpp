#include "src/config/lossy_utf8.h"

#include <gtest/gtest.h>

namespace quenzo::config {
namespace {

TEST(LossyUtf8, ReplacesEachIllFormedSubsequenceOnce) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain/ascii.txt", "plain/ascii.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x95", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x95"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\x80\x80", r + r},                  // lone continuation bytes
      {"\xC0\xAF", r + r},                  // overlong, never valid leads
      {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xE2\x82", r},                      // truncated at the end
      {"\xE2\x82x", r + "x"},               // truncated before ASCII
      {"\xF0\x9F\x8D"
       "\xC3\xA9",
       r + "\xC3\xA9"},  // truncated before a valid sequence
  };
  for (const auto& c : cases) EXPECT_EQ(to_lossy_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quenzo::config
