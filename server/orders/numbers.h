// Order numbers: the terminal's date as YYMMDD, "#", a source prefix ("K" kiosk, "N" online) and
// a sequence of the day of at least four digits. Handed out by the server inside the writer's
// transaction, so two terminals never get the same one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/db/store.h"
#include "server/db/writer.h"

namespace qz::orders {

enum class Source { Pos, Kiosk, Online };

// Exactly "POS", "KIOSK" or "ONLINE".
std::optional<Source> parse_source(const std::string& text);
// What a stored `source` means: blank or anything unknown is POS, case and blanks ignored.
Source normalized_source(const std::string& text);
std::string source_name(Source source);
std::string source_prefix(Source source);

// Six digits naming a real calendar day.
bool valid_stamp(const std::string& stamp);
// The server's local date as YYMMDD.
std::string today_stamp();
std::string format_number(const std::string& stamp, Source source, long long sequence);

// The day's counter of `orderCounters` for this source: its `seq` when dated `stamp`, else 0.
long long counter_for(const nlohmann::json& counters, Source source, const std::string& stamp);
// One above the larger of the counter and the largest number already used.
long long next_sequence(long long largest_used, long long counter);

// The next number of the day for `source`, the settings counter written back in the same
// transaction (when a settings record exists).
std::string allocate_number(db::WriteContext& ctx, const db::Store& store, Source source,
                            const std::string& stamp);

}  // namespace qz::orders
