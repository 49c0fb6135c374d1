/*
 * Pins the stamp's exact text, and what write_data_stamp does with an older stamp, an early clock
 * and a folder that does not exist. The tests that touch the disk work in a ScratchDir and take
 * their clock and identifier from FakePlatformFacts.
 */
#include "src/data_root/stamp.h"

#include <gtest/gtest.h>

#include "src/core/atomic_file.h"
#include "src/data_root/platform_facts_fake.h"

namespace quenzo {
namespace {

using platform::CapturedLog;
using platform::FakePlatformFacts;
using platform::read_text;
using platform::ScratchDir;
using platform::write_text;

TEST(DataStamp, ExactBytesWithoutAndWithMigration) {
  EXPECT_EQ(pretty_json(data_stamp_json(1765000000, "com.dorvask.quenzo", std::nullopt)),
            "{\n"
            "  \"created_at\": 1765000000,\n"
            "  \"identifier\": \"com.dorvask.quenzo\",\n"
            "  \"schema\": 1\n"
            "}");
  // The path holds a backslash and ends in the byte 0xFF, which is not valid UTF-8. The expected
  // text has the backslash escaped and the bad byte replaced by U+FFFD, the bytes EF BF BD.
  const StampMigration migration{"/home/u/.local/share/com.dorvask.quenzo\\old\xFF", 2, 4096};
  EXPECT_EQ(pretty_json(data_stamp_json(1765000000, "com.dorvask.quenzo", migration)),
            "{\n"
            "  \"bytes\": 4096,\n"
            "  \"created_at\": 1765000000,\n"
            "  \"files\": 2,\n"
            "  \"identifier\": \"com.dorvask.quenzo\",\n"
            "  \"migrated_at\": 1765000000,\n"
            "  \"migrated_from\": \"/home/u/.local/share/com.dorvask.quenzo\\\\old\xEF\xBF\xBD\",\n"
            "  \"schema\": 1\n"
            "}");
}

TEST(DataStamp, ReplacesAnExistingStampAndReadsAClockBefore1970AsZero) {
  ScratchDir dir;
  // The extra and files keys must be gone afterwards: the old stamp is replaced, not merged.
  write_text(dir.path() / ".quenzo_data", R"({"created_at": 5, "extra": true, "files": 9})");
  FakePlatformFacts facts;
  // That is 100 seconds before the epoch; the unsigned created_at cannot hold -100 and must read
  // 0.
  facts.clock = std::chrono::system_clock::time_point(std::chrono::seconds(-100));
  write_data_stamp(dir.path(), std::nullopt, facts);
  EXPECT_EQ(nlohmann::json::parse(read_text(dir.path() / ".quenzo_data")),
            nlohmann::json::parse(
                R"({"created_at": 0, "identifier": "com.dorvask.quenzo", "schema": 1})"));
}

TEST(DataStamp, UnwritableFolderIsLoggedOnly) {
  ScratchDir dir;
  CapturedLog log;
  FakePlatformFacts facts;
  const auto missing = dir.path() / "missing";
  write_data_stamp(missing, std::nullopt, facts);
  EXPECT_TRUE(log.has("app_lib::paths", "ERROR",
                      "[paths] could not write " + (missing / ".quenzo_data").string() +
                          ": No such file or directory"));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace quenzo
