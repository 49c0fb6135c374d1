/*
 * Checks the order number rules without a database. The table test chains counter_for,
 * next_sequence and format_number just as allocate_number does, and the others cover day stamps
 * and the two ways of reading a source.
 */
#include "server/orders/numbers.h"

#include <gtest/gtest.h>

namespace qz::orders {
namespace {

using nlohmann::json;

struct Case {
  const char* name;
  Source source;
  long long largest_used;  // the day's largest stored number of that source
  json counters;
  const char* expected;
};

TEST(OrderNumbers, FollowTheDayRule) {
  const json pos9_today = {{"POS", {{"date", "260305"}, {"seq", 9}}}};
  const json pos9_yesterday = {{"POS", {{"date", "260304"}, {"seq", 9}}}};
  // With 7 stored and today's counter at 9, the larger one wins and 9 + 1 is written as 0010.
  // Yesterday's counter reads as 0, so 7 + 1 gives 0008.
  const Case cases[] = {
      {"first till order", Source::Pos, 0, json::object(), "260305#0001"},
      {"first kiosk order", Source::Kiosk, 0, json::object(), "260305#K0001"},
      {"first online order", Source::Online, 0, json::object(), "260305#N0001"},
      {"counter of the day above the stored 0007", Source::Pos, 7, pos9_today, "260305#0010"},
      {"yesterday's counter counts 0", Source::Pos, 7, pos9_yesterday, "260305#0008"},
      {"another source's counter is not ours", Source::Kiosk, 12, pos9_today, "260305#K0013"},
      {"five digits are written in full", Source::Pos, 10249, json::object(), "260305#10250"},
      {"numeric maximum past 9999", Source::Pos, 10000, json::object(), "260305#10001"},
      {"a counter that is not an object", Source::Pos, 3, json("garbage"), "260305#0004"},
      {"a sequence that is not a number", Source::Pos, 3,
       json{{"POS", {{"date", "260305"}, {"seq", "9"}}}}, "260305#0004"},
  };
  for (const auto& c : cases) {
    long long next = next_sequence(c.largest_used, counter_for(c.counters, c.source, "260305"));
    EXPECT_EQ(format_number("260305", c.source, next), c.expected) << c.name;
  }
}

TEST(OrderNumbers, StampsAreRealDays) {
  // 240229 passes because 2024 is a leap year.
  for (const char* good : {"260305", "240229", "991231", "000101"}) EXPECT_TRUE(valid_stamp(good)) << good;
  // 261305 fails on month 13, 260300 on day 0, and 260230 and 250229 because February has 28 days
  // in both years. 2603a5 has to fail the digit check, which comes before any conversion to a
  // number.
  for (const char* bad : {"", "2603050", "26035", "261305", "260230", "250229", "2603a5", "260300"})
    EXPECT_FALSE(valid_stamp(bad)) << bad;
}

TEST(OrderNumbers, SourcesAreExactOnTheWireAndLooseWhenStored) {
  EXPECT_EQ(parse_source("KIOSK"), Source::Kiosk);
  EXPECT_FALSE(parse_source("kiosk").has_value());
  EXPECT_FALSE(parse_source("").has_value());
  // The trailing blank is dropped and the letters are raised before the comparison.
  EXPECT_EQ(normalized_source("kiosk "), Source::Kiosk);
  EXPECT_EQ(normalized_source("web"), Source::Pos);
  EXPECT_EQ(normalized_source(""), Source::Pos);
}

}  // namespace
}  // namespace qz::orders
