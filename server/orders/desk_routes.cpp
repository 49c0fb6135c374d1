/*
 * Gives the order desk's handlers their common steps and registers their routes. A handler
 * typically checks the PIN on its reader connection first, then passes its changes to a write job
 * that is undone when the answer is a refusal. The recovery check and the money and name readers
 * serve the same handlers.
 */
#include "server/orders/desk_routes.h"

#include <openssl/evp.h>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/api/fields.h"
#include "server/core/ids.h"
#include "server/core/money.h"

namespace qz::orders {

using api::number_field;
using api::refusal;

using http::Response;
using nlohmann::json;

namespace {

// Thrown only to make the write job roll back; the answer is kept aside.
struct Refused : std::exception {};

}  // namespace

Response write_or_refuse(const db::Store& store,
                         const std::function<Response(db::WriteContext&)>& fn) {
  // Lives outside the job, so the answer survives the exception that undoes the job's changes.
  std::optional<Response> out;
  try {
    api::write_now(store, [&](db::WriteContext& ctx) {
      try {
        out = fn(ctx);
      } catch (const ApiError& e) {
        out = Response::error(e);
      }
      if (out->status >= 400) throw Refused{};
    });
  } catch (const std::exception&) {
    // Only a refusal explains the exception. If the job fails after `fn` answered with success,
    // the error goes on to the caller instead of a false 200.
    if (out && out->status >= 400) return *out;
    throw;
  }
  return *out;
}

std::optional<Response> refuse_pin(api::RouteContext& rc, const std::string& pin,
                                   const char* not_set_code) {
  // A caller who is not a member ends up with an empty id and gets the same code as a member
  // without a PIN.
  std::string member = access::is_member(rc.auth) ? api::text_field(rc.auth, "id") : "";
  if (member.empty()) return refusal(403, not_set_code, "Only a member has a security PIN.");
  auto check = access::check_pin(rc.conn, member, pin);
  switch (check.outcome) {
    case access::PinOutcome::Ok:
      return std::nullopt;
    case access::PinOutcome::NotSet:
      return refusal(403, not_set_code, "No security PIN is set for this account.");
    case access::PinOutcome::Wrong:
      return refusal(403, "invalid_pin", "The security PIN is wrong.");
    case access::PinOutcome::Locked:
      return Response::json(429, {{"error", "pin_locked"},
                                  {"message", "Too many wrong PINs; wait before trying again."},
                                  {"retryAfterSeconds", check.retry_after_seconds}});
  }
  // Reached only by an outcome outside the cases above, which is refused too.
  return refusal(403, "invalid_pin", "The security PIN is wrong.");
}

std::string sha256_hex(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr);
  return to_hex(std::string_view(reinterpret_cast<const char*>(out), len));
}

bool open_recovery_run(db::Connection& conn, const std::string& user_id, const std::string& token) {
  if (user_id.empty() || token.empty()) return false;
  auto st = conn.prepare(
      "SELECT 1 FROM held_recovery_runs WHERE user_id = ? AND token_hash = ? AND finished = 0");
  st.bind(1, user_id);
  // The table holds the token's hash, so the token is hashed the same way before the comparison.
  st.bind(2, sha256_hex(token));
  return st.step();
}

int64_t cents_of(const json& record, const char* key) {
  return money::to_cents(json(number_field(record, key))).value_or(0);
}

std::string caller_name(const api::RouteContext& rc, const char* fallback) {
  std::string name = api::text_field(rc.auth, "name");
  // The email stands in for an empty name, and `fallback` for a caller with neither.
  if (name.empty()) name = api::text_field(rc.auth, "email");
  return name.empty() ? fallback : name;
}

void add_desk_routes(api::Routes& routes) {
  add_refund_route(routes);
  add_edit_payment_routes(routes);
  add_recovery_routes(routes);
  add_count_route(routes);
}

}  // namespace qz::orders
