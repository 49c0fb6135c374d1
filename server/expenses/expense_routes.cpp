/*
 * Answers two read requests about expenses for signed-in callers: summary figures and the list of
 * author names. The summary turns the request body into SQL conditions once, then adds a different
 * date range for the main figures, for today and for the month, so all of them obey the same
 * filters. Amounts are added up in SQL as whole cents and turned back into money only for the
 * answer.
 */
#include <cmath>

#include "server/access/route_rights.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/expenses/expenses.h"
#include "server/records/records.h"

namespace qz::expenses {

namespace {

using api::body_text;
using api::RouteContext;
using http::Response;
using nlohmann::json;

void require_member(const RouteContext& rc) {
  if (!access::signed_in(rc)) throw coded_error(403, "forbidden", "Sign in first.");
}

// An ISO time as the data server stores dates ("YYYY-MM-DD HH:MM:SS.sssZ"), so that they compare
// as text.
std::string stored_time(std::string iso) {
  if (iso.size() > 10 && iso[10] == 'T') iso[10] = ' ';
  return iso;
}

// Conditions over `expenses` with their values bound, never spliced into the SQL.
struct Where {
  // A condition that is always true, so that add can begin with AND and a Where without filters is
  // still valid SQL.
  std::string sql = "1";
  std::vector<db::Value> values;
  // Each condition must hold exactly one placeholder, as the values are bound in the order they
  // were added.
  void add(const std::string& condition, const std::string& value) {
    sql += " AND " + condition;
    values.push_back(value);
  }
};

std::string like_pattern(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    // Wildcards typed by the user are escaped to match literally: 50% becomes %50\%%. The query
    // must name the backslash in its ESCAPE clause, as filtered does.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

// Every filter but the date range.
Where filtered(const json& body) {
  Where w;
  if (auto v = body_text(body, "categoryId"); !v.empty()) w.add("category = ?", v);
  if (auto v = body_text(body, "sourceId"); !v.empty()) w.add("source_id = ?", v);
  if (auto v = body_text(body, "createdBy"); !v.empty()) w.add("created_by = ?", v);
  std::string attachment = body_text(body, "attachment");
  if (attachment == "with") w.sql += " AND COALESCE(receipt, '') != ''";
  if (attachment == "without") w.sql += " AND COALESCE(receipt, '') = ''";
  std::string search = body_text(body, "search");
  auto first = search.find_first_not_of(" \t\r\n");
  // A search of blanks only adds no condition; otherwise the text is trimmed on both sides.
  if (first != std::string::npos) {
    search = search.substr(first, search.find_last_not_of(" \t\r\n") - first + 1);
    w.add("description LIKE ? ESCAPE '\\'", like_pattern(search));
  }
  return w;
}

// Works on its own copy of the conditions, so the caller can use the same base for several ranges.
// A missing end leaves that side open, and both ends are inclusive.
Where in_range(Where w, const json& body, const char* from_key, const char* to_key) {
  if (auto v = body_text(body, from_key); !v.empty()) w.add("date >= ?", stored_time(v));
  if (auto v = body_text(body, to_key); !v.empty()) w.add("date <= ?", stored_time(v));
  return w;
}

json money(long long cents) {
  // Whole amounts go out as integers: 1200 cents give 12, while 1250 give 12.5.
  if (cents % 100 == 0) return cents / 100;
  return static_cast<double>(cents) / 100;
}

// Each amount is rounded to cents before it is added, so floating-point remainders do not build
// up. SUM over no rows is NULL, which becomes 0.
constexpr const char* kCentsSum = "COALESCE(SUM(CAST(ROUND(amount * 100) AS INTEGER)), 0)";

std::pair<long long, long long> sum(db::Connection& conn, const Where& w) {
  auto st =
      conn.prepare(std::string("SELECT ") + kCentsSum + ", COUNT(*) FROM expenses WHERE " + w.sql);
  st.bind_all(w.values);
  // An aggregate without GROUP BY yields one row even when no expense matches, so there is a row
  // to read.
  st.step();
  return {st.integer(0), st.integer(1)};
}

Response summary(RouteContext& rc) {
  require_member(rc);
  api::require_object(rc.body);
  Where base = filtered(rc.body);
  Where range = in_range(base, rc.body, "from", "to");
  auto [total, count] = sum(rc.conn, range);
  auto today = sum(rc.conn, in_range(base, rc.body, "todayFrom", "todayTo")).first;
  auto month = sum(rc.conn, in_range(base, rc.body, "monthFrom", "monthTo")).first;

  // This answer stays when no expense matches or the largest sum is 0. Categories with equal sums
  // are ordered by category, so the choice between them is stable.
  json largest = {{"categoryId", ""}, {"total", 0}};
  auto st = rc.conn.prepare(std::string("SELECT category, ") + kCentsSum +
                            " AS cents FROM expenses WHERE " + range.sql +
                            " GROUP BY category ORDER BY cents DESC, category LIMIT 1");
  st.bind_all(range.values);
  if (st.step() && st.integer(1) > 0)
    largest = {{"categoryId", st.text(0)}, {"total", money(st.integer(1))}};

  // The average is rounded to a cent: 1000 cents over 3 expenses give 333, so 3.33. A count of 0
  // gives 0 instead of a division by zero.
  return Response::json(200, {{"total", money(total)},
                              {"count", count},
                              {"average", count ? std::round(double(total) / count) / 100 : 0.0},
                              {"today", money(today)},
                              {"month", money(month)},
                              {"largestCategory", largest}});
}

Response creators(RouteContext& rc) {
  require_member(rc);
  auto st = rc.conn.prepare(
      "SELECT DISTINCT created_by FROM expenses WHERE COALESCE(created_by, '') != '' "
      "ORDER BY created_by COLLATE NOCASE");
  json names = json::array();
  while (st.step()) names.push_back(st.text(0));
  return Response::json(200, {{"creators", names}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/expenses/summary", api::TxMode::Read, summary);
  routes.add("GET", "/api/expenses/creators", api::TxMode::Read, creators);
}

}  // namespace qz::expenses
