#include "server/orders/numbers.h"

#include <cctype>
#include <ctime>

#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::orders {

using nlohmann::json;

std::optional<Source> parse_source(const std::string& text) {
  if (text == "POS") return Source::Pos;
  if (text == "KIOSK") return Source::Kiosk;
  if (text == "ONLINE") return Source::Online;
  return std::nullopt;
}

Source normalized_source(const std::string& text) {
  std::string upper;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return parse_source(upper).value_or(Source::Pos);
}

std::string source_name(Source source) {
  switch (source) {
    case Source::Kiosk:
      return "KIOSK";
    case Source::Online:
      return "ONLINE";
    case Source::Pos:
      break;
  }
  return "POS";
}

std::string source_prefix(Source source) {
  switch (source) {
    case Source::Kiosk:
      return "K";
    case Source::Online:
      return "N";
    case Source::Pos:
      break;
  }
  return "";
}

bool valid_stamp(const std::string& stamp) {
  if (stamp.size() != 6) return false;
  for (char c : stamp)
    if (c < '0' || c > '9') return false;
  int year = 2000 + std::stoi(stamp.substr(0, 2));
  int month = std::stoi(stamp.substr(2, 2));
  int day = std::stoi(stamp.substr(4, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string today_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char out[8];
  std::strftime(out, sizeof out, "%y%m%d", &local);
  return out;
}

std::string format_number(const std::string& stamp, Source source, long long sequence) {
  std::string digits = std::to_string(sequence);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return stamp + "#" + source_prefix(source) + digits;
}

long long counter_for(const json& counters, Source source, const std::string& stamp) {
  if (!counters.is_object()) return 0;
  auto entry = counters.find(source_name(source));
  if (entry == counters.end() || !entry->is_object()) return 0;
  if (entry->value("date", json()) != json(stamp)) return 0;
  const json& seq = entry->value("seq", json());
  return seq.is_number() ? seq.get<long long>() : 0;
}

long long next_sequence(long long largest_used, long long counter) {
  return std::max(largest_used, counter) + 1;
}

namespace {

// The largest sequence among `column` values of `table` that begin with `head` followed by a
// digit, read as a number ("#10000" is above "#9999"). Those values are exactly the range from
// head + "0" to head + ":" (the byte after "9"), so the unique index walks only them and no row
// is tested on its own.
long long largest_used(db::Connection& conn, const char* table, const char* column,
                       const std::string& head) {
  std::string col = db::quote_identifier(column);
  auto st =
      conn.prepare("SELECT MAX(CAST(substr(" + col + ", ?) AS INTEGER)) FROM " +
                   db::quote_identifier(table) + " WHERE " + col + " >= ? AND " + col + " < ?");
  st.bind(1, static_cast<int64_t>(head.size() + 1));
  st.bind(2, head + "0");
  st.bind(3, head + ":");
  return st.step() ? st.integer(0) : 0;
}

bool has_table(const schema::Schema& s, const char* name) { return s.find(name) != nullptr; }

}  // namespace

std::string allocate_number(db::WriteContext& ctx, const db::Store& store, Source source,
                            const std::string& stamp) {
  auto s = store.schema();
  std::string head = stamp + "#" + source_prefix(source);
  long long used = 0;
  if (has_table(*s, "orders")) used = largest_used(ctx.conn, "orders", "order_number", head);
  if (source == Source::Kiosk && has_table(*s, "kiosk_orders"))
    used = std::max(used, largest_used(ctx.conn, "kiosk_orders", "kiosk_order_number", head));

  const schema::Collection* settings = s->find("settings");
  if (!settings) return format_number(stamp, source, next_sequence(used, 0));
  // The whole record is read once: its event carries it with the new counter, as stored.
  auto first = ctx.conn.prepare("SELECT id FROM settings ORDER BY rowid LIMIT 1");
  if (!first.step()) return format_number(stamp, source, next_sequence(used, 0));
  std::string id = first.text(0);
  first.reset();
  auto record = records::find_record(ctx.conn, *settings, id);
  if (!record) return format_number(stamp, source, next_sequence(used, 0));
  json counters = record->value("orderCounters", json());
  if (counters.is_string()) counters = json::parse(counters.get<std::string>(), nullptr, false);
  if (!counters.is_object()) counters = json::object();

  long long next = next_sequence(used, counter_for(counters, source, stamp));
  counters[source_name(source)] = {{"date", stamp}, {"seq", next}};
  std::string updated = records::next_updated(record->value("updated", ""));
  // Only the counter and its stamp are written: the rest of the record (the kiosk's slides among
  // it) is not checked and written back for every number. The record's hooks guard members'
  // writes; this is the server's own write of a field no member may send.
  ctx.conn.run("UPDATE settings SET orderCounters = ?, updated = ? WHERE id = ?",
               {counters.dump(), updated, id});
  // Its event, as any update of the record gives, with what is now stored.
  (*record)["orderCounters"] = std::move(counters);
  (*record)["updated"] = std::move(updated);
  ctx.after_commit([&store, record = std::move(*record)] {
    store.publish({"update", "settings", record});
  });
  return format_number(stamp, source, next);
}

}  // namespace qz::orders
