/*
 * Reads date texts in several spellings into a UTC instant with milliseconds, and writes instants
 * back in one fixed form. Parsing runs strictly left to right through a small cursor, and anything
 * left over makes the text invalid. Normalising is parsing followed by formatting, so equal
 * instants end up as equal text.
 */
#include "server/query/datetime.h"

#include <cstdio>

#include "server/query/filter.h"

namespace qz::query {
namespace {

// A cursor over the text. A failed `accept` or `digits` does not move it, so the caller can try
// another form at the same place.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ == text_.size(); }
  // The end reads as a zero character, so callers can look ahead without a length check.
  char peek() const { return done() ? '\0' : text_[pos_]; }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` decimal digits.
  std::optional<int> digits(int count) {
    if (text_.size() - pos_ < static_cast<std::size_t>(count)) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
      char c = text_[pos_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Accepts a date alone or with a time. Seconds, fraction and zone are optional, and a missing zone
// means UTC. Returns nothing for malformed text or values out of range.
std::optional<SysMillis> parse_datetime(std::string_view text) {
  using namespace std::chrono;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);

  Reader in(text);
  auto y = in.digits(4);
  if (!y || !in.accept('-')) return std::nullopt;
  auto mo = in.digits(2);
  if (!mo || !in.accept('-')) return std::nullopt;
  auto d = in.digits(2);
  if (!d) return std::nullopt;
  year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // Catches days the month does not have, such as 2023-02-29, which the digit count lets pass.
  if (!date.ok()) return std::nullopt;

  int hh = 0, mm = 0, ss = 0, ms = 0, offset_minutes = 0;
  if (!in.done()) {
    if (!in.accept(' ') && !in.accept('T') && !in.accept('t')) return std::nullopt;
    auto h = in.digits(2);
    if (!h || !in.accept(':')) return std::nullopt;
    auto m = in.digits(2);
    if (!m) return std::nullopt;
    hh = *h;
    mm = *m;
    if (in.accept(':')) {
      auto s = in.digits(2);
      if (!s) return std::nullopt;
      ss = *s;
      if (in.accept('.')) {
        int places = 0;
        while (in.peek() >= '0' && in.peek() <= '9') {
          int digit = *in.digits(1);
          // Digits past the third are read but dropped, not rounded: ".123456" gives 123. Shorter
          // fractions are padded below, so ".5" gives 500.
          if (places < 3) ms = ms * 10 + digit;
          ++places;
        }
        if (places == 0) return std::nullopt;
        for (; places < 3; ++places) ms *= 10;
      }
    }
    if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;

    if (in.accept('Z') || in.accept('z')) {
    } else if (in.peek() == '+' || in.peek() == '-') {
      int sign = in.peek() == '-' ? -1 : 1;
      in.accept(in.peek());
      auto oh = in.digits(2);
      if (!oh) return std::nullopt;
      int om = 0;
      if (!in.done()) {
        // The colon is optional and so are the minutes: "+02", "+0200" and "+02:00" mean the same.
        in.accept(':');
        auto m2 = in.digits(2);
        if (!m2) return std::nullopt;
        om = *m2;
      }
      if (*oh > 23 || om > 59) return std::nullopt;
      offset_minutes = sign * (*oh * 60 + om);
    }
    if (!in.done()) return std::nullopt;
  }

  // The offset is subtracted to reach UTC: 2024-01-01 00:30 at +02:00 becomes 2023-12-31 22:30.
  SysMillis instant = sys_days{date} + hours{hh} + minutes{mm} + seconds{ss} + milliseconds{ms} -
                      minutes{offset_minutes};
  // Checked after the offset, which can push a date at either end out of the four-digit years:
  // 0000-01-01 00:00 at +01:00 falls in the year before 0 and is refused.
  auto utc_day = year_month_day{floor<days>(instant)};
  if (utc_day.year() < year{0} || utc_day.year() > year{9999}) return std::nullopt;
  return instant;
}

std::string format_datetime(SysMillis instant) {
  using namespace std::chrono;
  // Rounds down, not toward zero, so instants before 1970 get the right day and a time of day that
  // is not negative.
  auto day_point = floor<days>(instant);
  year_month_day date{day_point};
  hh_mm_ss time{instant - day_point};
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u %02d:%02d:%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return out;
}

// "2024-03-05T10:15+02:00" becomes "2024-03-05 08:15:00.000Z". The fixed width makes normalised
// texts sort in time order.
std::optional<std::string> normalize_datetime(std::string_view text) {
  auto instant = parse_datetime(text);
  if (!instant) return std::nullopt;
  return format_datetime(*instant);
}

}  // namespace qz::query
