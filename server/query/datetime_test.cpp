/*
 * Checks that date text turns into the stored UTC form and back. Tables of inputs go through
 * normalize_datetime, which filter.h declares, and parse_datetime feeds format_datetime for the
 * round trip. Each table check prints its input when it fails.
 */
#include "server/query/datetime.h"

#include <gtest/gtest.h>

#include "server/query/filter.h"

namespace qz::query {
namespace {

TEST(NormalizeDatetime, AcceptedFormsMeanTheSameInstant) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The offset is subtracted to reach UTC: 11:30 at +01:30 is 10:00Z. A fraction is read as a
  // decimal, so ".5" means 500 ms, not 5.
  const Case cases[] = {
      {"2026-03-05T10:00:00.000Z", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05 10:00:00.000Z", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05 10:00:00", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05 10:00:00Z", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05T11:30:00+01:30", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05T05:00:00-0500", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05T12:00+02", "2026-03-05 10:00:00.000Z"},
      {"2026-03-05", "2026-03-05 00:00:00.000Z"},
      {"2026-03-05 10:00:00.5Z", "2026-03-05 10:00:00.500Z"},
      {"2026-03-05 10:00:00.123456789Z", "2026-03-05 10:00:00.123Z"},
      {"  2026-03-05 10:00:00Z ", "2026-03-05 10:00:00.000Z"},
      // Offsets move across day, month and year boundaries.
      {"2026-01-01T00:30:00+01:00", "2025-12-31 23:30:00.000Z"},
      {"2024-02-29 23:59:59.999Z", "2024-02-29 23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_datetime(c.input), std::optional<std::string>(c.expected)) << c.input;
  }
}

// 2025-02-29 is refused because 2025 is no leap year. The last input is well formed, but its
// offset moves it before year 0000, which four digits cannot write.
TEST(NormalizeDatetime, RefusesWhatIsNotADate) {
  const char* cases[] = {"",
                         "today",
                         "2026-3-5",
                         "2026-02-30",
                         "2025-02-29",
                         "2026-13-01",
                         "2026-03-05 24:00:00",
                         "2026-03-05 10:60:00",
                         "2026-03-05 10:00:61",
                         "2026-03-05 10:00:00.Z",
                         "2026-03-05 10:00:00 UTC",
                         "2026-03-05T10:00:00+25:00",
                         "2026-03-05X10:00:00",
                         "0000-01-01T00:00:00+01:00"};
  for (const char* input : cases) EXPECT_EQ(normalize_datetime(input), std::nullopt) << input;
}

TEST(FormatDatetime, RoundTripsTheStoredForm) {
  // The 7 ms show a lost zero padding: the text must end in ".007Z", not ".7Z".
  auto instant = parse_datetime("1999-12-31 23:59:59.007Z");
  ASSERT_TRUE(instant);
  EXPECT_EQ(format_datetime(*instant), "1999-12-31 23:59:59.007Z");
}

}  // namespace
}  // namespace qz::query
