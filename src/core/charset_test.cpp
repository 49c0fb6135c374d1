/*
 * Checks both functions with tables of cases: where the parameter may stand and how it may be
 * quoted, then decoding, the fallbacks to UTF-8 and the replacement of bad bytes.
 */
#include "src/core/charset.h"

#include <gtest/gtest.h>

namespace quenzo {
namespace {

TEST(DeclaredCharset, ReadsTheParameterWhereverItStands) {
  const struct {
    const char* content_type;
    const char* charset;
  } cases[] = {
      {"application/json", ""},
      {"text/plain; charset=ISO-8859-1", "ISO-8859-1"},
      {"text/plain;CHARSET = \"windows-1252\"", "windows-1252"},
      {"text/html; boundary=x; charset=utf-8", "utf-8"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(declared_charset(c.content_type), c.charset) << c.content_type;
}

TEST(DecodeToUtf8, DecodesTheSetAndReplacesWhatItCannot) {
  // The body is a std::string because UTF-16 contains zero bytes, at which a plain C string would
  // end. Hence also the explicit lengths: in the 3-byte cut-off case, "A\0" decodes to A and the
  // single E9 left over becomes one U+FFFD.
  const struct {
    const char* name;
    std::string body;
    const char* charset;
    std::string text;
  } cases[] = {
      {"latin-1", "Caf\xE9 cr\xE8me", "iso-8859-1", "Caf\xC3\xA9 cr\xC3\xA8me"},
      {"UTF-16 with its mark",
       std::string("\xFF\xFE"
                   "A\0\xE9\0",
                   6),
       "UTF-16", "A\xC3\xA9"},
      {"no set is UTF-8, repaired", "ok \xC3\xA9 \xFF", "", "ok \xC3\xA9 \xEF\xBF\xBD"},
      {"an unknown set is UTF-8", "\xC3\xA9", "no-such-set", "\xC3\xA9"},
      {"an iconv option is no set", "\xC3\xA9", "latin1//IGNORE", "\xC3\xA9"},
      {"a cut-off sequence", std::string("A\0\xE9", 3), "UTF-16LE", "A\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_to_utf8(c.body, c.charset), c.text) << c.name;
}

}  // namespace
}  // namespace quenzo
