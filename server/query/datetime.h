// Date and time text as stored by the data server: "YYYY-MM-DD HH:MM:SS.sssZ" in UTC.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qz::query {

using SysMillis = std::chrono::sys_time<std::chrono::milliseconds>;

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" with "T" or a space, and an optional "Z"
// or numeric offset (no zone means UTC). Fractions beyond milliseconds are truncated.
std::optional<SysMillis> parse_datetime(std::string_view text);

std::string format_datetime(SysMillis instant);

}  // namespace qz::query
