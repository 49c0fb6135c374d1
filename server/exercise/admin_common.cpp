/*
 * Small helpers for exercise routes: permission and PIN checks that answer with a ready refusal, a
 * trimmed read of a body field, and the lookup and naming of the active exercise. Both checks
 * return nothing when the request may go on, so a caller must return the response when there is
 * one.
 */
#include "server/exercise/admin_common.h"

#include <algorithm>

#include "server/access/permissions.h"
#include "server/access/pin.h"

namespace qz::exercise {

// The code is set last, so it wins over an "error" key in `extra`.
Response refusal(int status, const std::string& code, const json& extra) {
  json body = extra;
  body["error"] = code;
  return Response::json(status, body);
}

std::optional<Response> refuse_without(api::RouteContext& rc, std::string_view permission) {
  if (access::holds(rc.conn, rc.auth, permission)) return std::nullopt;
  return refusal(403, "forbidden");
}

std::optional<Response> refuse_pin(api::RouteContext& rc, const json& pin) {
  // Superusers have no PIN: the PIN doors are for members.
  std::string member = rc.superuser() || !rc.auth.is_object() ? "" : rc.auth.value("id", "");
  if (member.empty()) return refusal(403, "no_pin_configured");
  // A PIN that is not a string is checked as an empty one.
  auto check = access::check_pin(rc.conn, member, pin.is_string() ? pin.get<std::string>() : "");
  switch (check.outcome) {
    case access::PinOutcome::Ok:
      return std::nullopt;
    case access::PinOutcome::NotSet:
      return refusal(403, "no_pin_configured");
    case access::PinOutcome::Wrong:
      return refusal(403, "invalid_pin");
    case access::PinOutcome::Locked:
      return refusal(429, "pin_locked", {{"retryAfterSeconds", check.retry_after_seconds}});
  }
  // Reached only by an outcome the switch doesn't name, which is refused like a wrong PIN.
  return refusal(403, "invalid_pin");
}

// A body that is no object, a missing key and a value that is not a string all read as empty text.
std::string text_of(const json& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return "";
  std::string s = body[key];
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
  return s;
}

std::optional<json> active_exercise(db::Connection& conn, const schema::Schema& s) {
  const schema::Collection* c = s.find("exercises");
  // A workspace without the collection counts as having no active exercise.
  if (!c) return std::nullopt;
  // The newest, should an older one ever have been left active.
  auto st = conn.prepare(
      "SELECT id FROM exercises WHERE status = 'active' ORDER BY created DESC, id DESC LIMIT 1");
  if (!st.step()) return std::nullopt;
  return records::find_record(conn, *c, st.text(0));
}

// Without a name, the first four characters of the opening date serve, or of the creation date if
// there is none: "2031-04-01" gives "2031".
std::string exercise_name(const json& exercise) {
  std::string name = exercise.value("name", "");
  if (!name.empty()) return name;
  std::string opened = exercise.value("opened_at", "");
  if (opened.empty()) opened = exercise.value("created", "");
  return opened.size() >= 4 ? opened.substr(0, 4) : "";
}

}  // namespace qz::exercise
