// Password recovery: codes handed out by managers, used on the sign-in screen without a session,
// with an audit row for every action and attempt.
#include <sodium.h>

#include "server/access/access_routes.h"
#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/api/fields.h"
#include "server/auth/attempt_limiter.h"
#include "server/auth/password.h"
#include "server/core/clock.h"
#include "server/query/datetime.h"
#include "server/records/records.h"

namespace qz::access {

using api::text_field;

namespace {

using api::RouteContext;
using api::TxMode;
using api::write_now;
using http::Response;

// How long after creating a member the creator may hand out the first code without a password;
// read by created_lately_by.
constexpr long long kFreshMemberSeconds = 10 * 60;

// Keyed by the lower-cased name as typed, so guesses at names that do not exist are counted as
// well.
auth::AttemptLimiter& recover_limiter() {
  static auth::AttemptLimiter limiter(5, std::chrono::minutes(15), std::chrono::minutes(15));
  return limiter;
}

// Counts wrong passwords of the caller in generate, keyed by the caller's id and apart from the
// sign-in screen's attempts.
auth::AttemptLimiter& step_up_limiter() {
  static auth::AttemptLimiter limiter(5, std::chrono::minutes(5), std::chrono::minutes(15));
  return limiter;
}

Response answer(int status, json body) { return Response::json(status, body); }

// The cast to unsigned char matters: std::tolower is undefined for negative char values, which the
// bytes of UTF-8 text can be.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Upper case, only A-Z and 0-9: what was typed, with or without its dashes.
std::string normalized_code(const std::string& typed) {
  // "abcd-1234 ef56" becomes "ABCD1234EF56". generate hashes this form and recover verifies it, so
  // both must keep using this function.
  std::string out;
  for (char c : typed) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) out.push_back(u);
  }
  return out;
}

// Twelve random characters in three groups, such as "AB3D-9XYZ-K27Q": a dash goes in before the
// characters at index 4 and 8. randombytes_uniform(36) gives 0 to 35 without bias, which covers
// the alphabet and never reaches its closing zero.
std::string new_code() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  for (int i = 0; i < 12; ++i) {
    if (i > 0 && i % 4 == 0) out.push_back('-');
    out.push_back(kAlphabet[randombytes_uniform(36)]);
  }
  return out;
}

// Verified in place of a missing hash, so that an unknown name or a member without a code costs
// the same hashing as a wrong code.
const std::string& dummy_code_hash() {
  static const std::string hash = hash_pin("NOTAREALCODE");
  return hash;
}

// Writes here are made as a superuser: the handlers have already decided whether the caller may
// act, and the caller may have no session at all.
records::Requester root() {
  records::Requester r;
  r.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  return r;
}

struct AuditRow {
  std::string user_id, user_name, action, actor_id, actor_name, terminal, result;
};

// Runs inside the caller's write, so the row is stored together with the change it describes.
// Without the audit collection it does nothing. Action and terminal come from the request in
// places, and are cut to 64 and 80 bytes.
void add_audit(db::WriteContext& ctx, const db::Store& store, const AuditRow& row) {
  auto s = store.schema();
  const schema::Collection* audit = s->find("password_recovery_audit");
  if (!audit) return;
  json body = {{"user", row.user_id},
               {"user_name", row.user_name},
               {"action", row.action.substr(0, 64)},
               {"actor", row.actor_id},
               {"actor_name", row.actor_name},
               {"terminal", row.terminal.substr(0, 80)},
               {"result", row.result}};
  records::create_record(ctx, store, *s, *audit, body, root());
}

// Needs the users collection to exist, since the result of find is used unchecked; the handlers
// call it only for a member they have already read or who is signed in.
void update_member(db::WriteContext& ctx, const db::Store& store, const std::string& id,
                   const json& changes) {
  auto s = store.schema();
  records::update_record(ctx, store, *s, *s->find("users"), id, changes, root());
}

std::optional<json> member_by_id(db::Connection& conn, const db::Store& store,
                                 const std::string& id) {
  auto s = store.schema();
  const schema::Collection* users = s->find("users");
  if (!users || id.empty()) return std::nullopt;
  return records::find_record(conn, *users, id);
}

// NOCASE folds ASCII letters only, so "Ann" and "ANN" find the same row. The row must be turned
// into JSON while the statement still stands on it.
std::optional<json> member_by_name(db::Connection& conn, const db::Store& store,
                                   const std::string& name) {
  auto s = store.schema();
  const schema::Collection* users = s->find("users");
  if (!users || name.empty()) return std::nullopt;
  auto st = conn.prepare("SELECT * FROM users WHERE name = ? COLLATE NOCASE LIMIT 1");
  st.bind(1, name);
  if (!st.step()) return std::nullopt;
  return records::row_to_json(*users, st);
}

// Gives an empty string for a body that is not an object, so handlers can read fields before they
// check the body.
std::string body_text(const json& body, const char* key) {
  return body.is_object() ? text_field(body, key) : std::string();
}

// Rounds up, so a running lock never reads as 0 minutes: 1 and 60 seconds give 1, 61 gives 2.
long long minutes_up(long long seconds) { return (seconds + 59) / 60; }

// Sets a new password from a name and a recovery code, without a session. The order is the lock,
// then the form of the password, then the code; a malformed password is answered before any
// attempt is counted or audited.
Response recover(RouteContext& rc) {
  if (!rc.body.is_object()) return answer(400, {{"error", "invalid_request"}});
  std::string username = trim(body_text(rc.body, "username"));
  std::string code = normalized_code(body_text(rc.body, "recoveryCode"));
  std::string password = body_text(rc.body, "newPassword");
  std::string confirm = body_text(rc.body, "newPasswordConfirm");
  std::string terminal = body_text(rc.body, "terminal");
  std::string key = lower(username);
  if (long long left = recover_limiter().locked_for(key))
    return answer(429, {{"error", "locked"}, {"retryAfterMinutes", minutes_up(left)}});
  // Sign-in trims the password it sends, so the stored one is trimmed too.
  std::string stored = trim(password);
  // Counts the bytes left after trimming, so blanks around a short password do not help it.
  if (stored.size() < 6)
    return answer(400, {{"error", "password_invalid"},
                        {"message", "Password must be at least 6 characters."}});
  if (password != confirm) return answer(400, {{"error", "password_mismatch"}});

  auto member = member_by_name(rc.conn, rc.store, username);
  std::string hash = member ? text_field(*member, "recovery_code_hash") : "";
  // The verification comes first so that it runs in every case. The second test keeps a match with
  // the dummy hash from ever counting.
  bool matches = verify_pin_hash(code, hash.empty() ? dummy_code_hash() : hash) && !hash.empty();
  // The first reason that applies wins, and it goes only to the audit row. Unless the attempt
  // starts a lock, each of the four denials gets the same "invalid_code" answer, so the sign-in
  // screen does not reveal which names exist or are disabled.
  std::string result = !member                      ? "denied_unknown_user"
                       : !is_active_member(*member) ? "denied_disabled"
                       : hash.empty()               ? "denied_no_code"
                       : !matches                   ? "denied_code"
                                                    : "success";
  AuditRow row{member ? text_field(*member, "id") : "",
               member ? text_field(*member, "name") : username.substr(0, 255),
               "recover",
               "",
               "",
               terminal,
               result};
  if (result != "success") {
    long long lock = recover_limiter().failed(key);
    // The attempt that starts the lock is recorded as "locked" instead of its own reason.
    if (lock) row.result = "locked";
    write_now(rc.store, [&](db::WriteContext& ctx) { add_audit(ctx, rc.store, row); });
    if (lock) return answer(429, {{"error", "locked"}, {"retryAfterMinutes", minutes_up(lock)}});
    return answer(400, {{"error", "invalid_code"}});
  }
  recover_limiter().succeeded(key);
  std::string id = text_field(*member, "id");
  // The password change, the removal of the code and the audit row share one write, so a used code
  // cannot outlive the change it made.
  write_now(rc.store, [&](db::WriteContext& ctx) {
    // A code works once: the new password ends every session, and a manager hands out a new code.
    update_member(ctx, rc.store, id,
                  {{"password", stored},
                   {"passwordConfirm", stored},
                   {"recovery_code_hash", ""},
                   {"recovery_code_set_at", ""}});
    add_audit(ctx, rc.store, row);
  });
  return answer(200, {{"ok", true}});
}

// True when the caller created the member within the last ten minutes: an age of 599 seconds
// passes, 601 does not. Up to 60 seconds in the future is accepted, for a clock that was set back
// slightly. An empty caller id or an unreadable date counts as no.
bool created_lately_by(const json& member, const std::string& caller_id) {
  if (caller_id.empty() || text_field(member, "created_by") != caller_id) return false;
  auto created = query::parse_datetime(text_field(member, "created"));
  if (!created) return false;
  auto age = std::chrono::system_clock::now() - *created;
  return age >= std::chrono::seconds(-60) && age <= std::chrono::seconds(kFreshMemberSeconds);
}

// Creates or replaces a member's code and returns it in plain text. Superusers skip the checks on
// rights and password. A member needs to be the target or hold the right, must cover the target's
// rights, and then confirms with their own password unless the exception for new members applies.
Response generate(RouteContext& rc) {
  if (!is_member(rc.auth) && !rc.superuser())
    return answer(403, {{"error", "forbidden"}, {"message", "Sign in first."}});
  std::string target_id = body_text(rc.body, "userId");
  auto target = member_by_id(rc.conn, rc.store, target_id);
  if (!target) return answer(400, {{"error", "user_not_found"}});
  std::string caller_id = text_field(rc.auth, "id");
  std::string caller_name = text_field(rc.auth, "name");
  bool self = caller_id == target_id;
  // Decides three things below: the audited action, whether the password may be left out, and
  // whether the regeneration fields are filled.
  bool has_code = !text_field(*target, "recovery_code_hash").empty();
  // The actor id stays empty for a superuser, who is not a row of `users`; the name is still
  // recorded.
  AuditRow row{target_id,
               text_field(*target, "name"),
               has_code ? "regenerate" : "generate",
               is_member(rc.auth) ? caller_id : "",
               caller_name,
               body_text(rc.body, "terminal"),
               "success"};
  if (!rc.superuser()) {
    if (!self && !holds(rc.conn, rc.auth, "staff.security.manage"))
      return answer(403, {{"error", "forbidden"},
                          {"message", "You are not allowed to manage recovery codes."}});
    // A code for a member above the caller would be a way into their rights.
    if (!covers(rc.conn, rc.auth, *target))
      return answer(403, {{"error", "beyond_own_rights"},
                          {"message", "You cannot manage the code of a member above you."}});
    // Presence alone counts: an empty "adminPassword" is checked, fails and uses up an attempt,
    // while a missing one leads to "step_up_required" and costs nothing.
    bool given = rc.body.is_object() && rc.body.contains("adminPassword");
    if (given) {
      if (step_up_limiter().locked_for(caller_id)) return answer(429, {{"error", "locked"}});
      // Compares with the caller's own stored password, not the target's.
      if (!auth::verify_password(body_text(rc.body, "adminPassword"),
                                 text_field(rc.auth, "password"))) {
        step_up_limiter().failed(caller_id);
        row.result = "denied_step_up";
        write_now(rc.store, [&](db::WriteContext& ctx) { add_audit(ctx, rc.store, row); });
        return answer(403, {{"error", "step_up_failed"}});
      }
      step_up_limiter().succeeded(caller_id);
    } else if (self || has_code || !created_lately_by(*target, caller_id)) {
      // Without the caller's password only the first code of a member they have just created.
      return answer(403, {{"error", "step_up_required"}});
    }
  }
  std::string code = new_code();
  std::string now = now_datetime();
  // Hashes the code without its dashes, the form recover compares. Hashing the dashed text would
  // make every code fail.
  json changes = {{"recovery_code_hash", hash_pin(normalized_code(code))},
                  {"recovery_code_set_at", now}};
  // Filled only when somebody else replaces an existing code; a first code, or one members renew
  // for themselves, leaves these fields alone.
  if (!self && has_code) {
    changes["recovery_code_regenerated_at"] = now;
    changes["recovery_code_regenerated_by"] = caller_name;
  }
  write_now(rc.store, [&](db::WriteContext& ctx) {
    update_member(ctx, rc.store, target_id, changes);
    add_audit(ctx, rc.store, row);
  });
  // The plain code exists only in this answer, as the record keeps just its hash. A lost code has
  // to be replaced.
  return answer(200, {{"ok", true}, {"code", code}, {"setAt", now}});
}

// Records an action the page reports about a member. Callers may report on themselves; for anyone
// else they need the right to manage staff security.
Response audit(RouteContext& rc) {
  if (!is_member(rc.auth) && !rc.superuser()) return answer(403, {{"error", "forbidden"}});
  std::string target_id = body_text(rc.body, "userId");
  std::string action = body_text(rc.body, "action");
  // A body that is not an object also ends here, because body_text gives an empty action for it.
  // The value() call further down relies on that.
  if (action.empty()) return answer(400, {{"error", "invalid_request"}});
  auto target = member_by_id(rc.conn, rc.store, target_id);
  if (!target) return answer(400, {{"error", "user_not_found"}});
  std::string caller_id = text_field(rc.auth, "id");
  if (caller_id != target_id && !holds(rc.conn, rc.auth, "staff.security.manage"))
    return answer(403, {{"error", "forbidden"}});
  AuditRow row{target_id,
               text_field(*target, "name"),
               action,
               is_member(rc.auth) ? caller_id : "",
               text_field(rc.auth, "name"),
               body_text(rc.body, "terminal"),
               rc.body.value("success", json(true)) == false ? "error" : "success"};
  write_now(rc.store, [&](db::WriteContext& ctx) { add_audit(ctx, rc.store, row); });
  return answer(200, {{"ok", true}});
}

// Only members have a row to stamp, so superusers are refused. The id comes from the session,
// never from the body, so nobody can acknowledge for another member.
Response notice_ack(RouteContext& rc) {
  if (!is_member(rc.auth)) return answer(403, {{"error", "forbidden"}});
  std::string id = text_field(rc.auth, "id");
  std::string now = now_datetime();
  write_now(rc.store, [&](db::WriteContext& ctx) {
    update_member(ctx, rc.store, id, {{"recovery_code_notice_ack_at", now}});
  });
  return answer(200, {{"ok", true}});
}

}  // namespace

// The handlers open their own writes through write_now, after the slow password and code hashing
// is done. A denied attempt can thus still store its audit row.
void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/auth/recover", TxMode::None, recover);
  routes.add("POST", "/api/auth/recovery-notice-ack", TxMode::None, notice_ack);
  routes.add("POST", "/api/users/recovery/generate", TxMode::None, generate);
  routes.add("POST", "/api/users/recovery/audit", TxMode::None, audit);
}

void add_hooks(db::Hooks& hooks) { add_member_hooks(hooks); }

}  // namespace qz::access
