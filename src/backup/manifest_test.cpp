/*
 * Checks the rules for file names, the exact text of a manifest and which texts are accepted as
 * one. Names and texts to be read stand in tables, and a failing row prints its input, so a
 * further case needs just a further row. The expected manifest text is compared whole, which fixes
 * key order, indentation and the absence of a final newline.
 */
#include "src/backup/manifest.h"

#include <gtest/gtest.h>

namespace quenzo::backup {
namespace {

TEST(QbkFileName, ReducesAndCompletesTheWishedName) {
  // The name is cut at the separator before it is trimmed, and the default applies when either
  // step leaves nothing: "folder/" is emptied by the cut, "   " by the trimming. The last row ends
  // in the byte A9, which also ends U+2029, and must keep it.
  const struct {
    const char* wished;
    const char* name;
  } cases[] = {
      {"backup", "backup.qbk"},           {"Backup.QBK", "Backup.QBK"},
      {"a/b\\c.txt", "c.txt.qbk"},        {"C:evening", "evening.qbk"},
      {"   ", "quenzo-backup.qbk"},       {"folder/", "quenzo-backup.qbk"},
      {"", "quenzo-backup.qbk"},          {"  closing day  ", "closing day.qbk"},
      {"\xE3\x80\x80z\xC2\xA0", "z.qbk"},  // ideographic and no-break spaces
      {"caf\xC3\xA9", "caf\xC3\xA9.qbk"},
  };
  for (const auto& c : cases) EXPECT_EQ(qbk_file_name(c.wished), c.name) << c.wished;
}

TEST(ManifestText, IsPrettyInFieldOrderWithSortedCounts) {
  Manifest manifest;
  manifest.app_version = "2.0.1";
  manifest.pb_version = "0.22.0";
  manifest.created_at = "2026-03-01T10:00:00Z";
  // The keys arrive as orders, images, customers and are expected as customers, images, orders.
  manifest.counts = nlohmann::json::parse(R"({"orders":3,"images":5,"customers":{}})");
  manifest.total_records = 42;
  manifest.pb_backup_sha256 = std::string(64, 'a');
  EXPECT_EQ(manifest_pretty_text(manifest),
            "{\n"
            "  \"app\": \"Quenzo POS\",\n"
            "  \"format_version\": 1,\n"
            "  \"app_version\": \"2.0.1\",\n"
            "  \"pb_version\": \"0.22.0\",\n"
            "  \"created_at\": \"2026-03-01T10:00:00Z\",\n"
            "  \"counts\": {\n"
            "    \"customers\": {},\n"
            "    \"images\": 5,\n"
            "    \"orders\": 3\n"
            "  },\n"
            "  \"total_records\": 42,\n"
            "  \"pb_backup_sha256\": \"" +
                std::string(64, 'a') +
                "\",\n"
                "  \"file_name\": \"\"\n"
                "}");
  EXPECT_EQ(manifest_to_json(manifest).find('\n'), std::string::npos);
}

TEST(ParseManifest, FollowsTheReadingRules) {
  // Has no braces and no format_version, so the rows that use it add the braces and, where wanted,
  // the version. Null counts, a negative total and an empty checksum are all readable, as the rows
  // marked true show.
  const std::string base =
      R"("app":"Quenzo POS","app_version":"x","pb_version":"y","created_at":"z","counts":null,)"
      R"("total_records":-3,"pb_backup_sha256":"")";
  const struct {
    std::string text;
    bool readable;
  } cases[] = {
      {"{" + base + R"(,"format_version":1})", true},
      {"{" + base + R"(,"format_version":2,"extra":[1]})", true},
      {"{" + base + R"(,"format_version":1,"file_name":"n.qbk"})", true},
      {"{" + base + "}", false},                         // format_version missing
      {"{" + base + R"(,"format_version":-1})", false},  // not unsigned
      {"{" + base + R"(,"format_version":1,"file_name":7})", false},
      {R"({"app":"Quenzo POS","format_version":1})", false},
      {"[]", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_manifest(c.text).has_value(), c.readable) << c.text;

  const auto manifest = parse_manifest("{" + base + R"(,"format_version":2})");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->total_records, -3);
  EXPECT_TRUE(manifest->counts.is_null());
  // The key is absent from the text, so the field keeps its empty default.
  EXPECT_EQ(manifest->file_name, "");
}

}  // namespace
}  // namespace quenzo::backup
