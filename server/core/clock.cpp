/*
 * Splits a time point into whole seconds for the UTC calendar fields and a millisecond remainder
 * for the fraction, so 1577836800123 ms becomes "2020-01-01 00:00:00.123Z".
 */
#include "server/core/clock.h"

#include <cstdio>
#include <ctime>

namespace qz {

std::string format_datetime(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

}  // namespace qz
