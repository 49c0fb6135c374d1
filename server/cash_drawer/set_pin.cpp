/*
 * Sets a security PIN for the caller or for another member named by `userId`. The request passes
 * the format check, the lookup of the member and the rule in `may_set_pin_of` before anything is
 * written; a superuser skips that last rule. The hash and the time it was set then go into the
 * member's record in one update.
 */
#include "server/cash_drawer/set_pin.h"

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/api/fields.h"
#include "server/core/clock.h"
#include "server/records/records.h"

namespace qz::cash_drawer {

namespace {

using api::RouteContext;
using http::Response;
using nlohmann::json;

// The member themself, or whoever may edit that member, or the creator of a new member.
bool may_set_pin_of(RouteContext& rc, const json& target) {
  std::string caller = api::text_field(rc.auth, "id");
  // Comes first, so changing one's own PIN needs no staff right.
  if (caller == api::text_field(target, "id")) return true;
  // A member above the caller keeps their PIN to themselves.
  if (!access::covers(rc.conn, rc.auth, target)) return false;
  if (access::holds(rc.conn, rc.auth, "staff.edit")) return true;
  // With `staff.create` but not `staff.edit`, a caller reaches only the members whose `created_by`
  // is the caller's own id.
  return api::text_field(target, "created_by") == caller &&
         access::holds(rc.conn, rc.auth, "staff.create");
}

Response set_pin(RouteContext& rc) {
  if (!access::is_member(rc.auth) && !rc.superuser())
    return Response::json(403, {{"error", "forbidden"}});
  // A body that is no object gives an empty PIN, which fails the format check, so the code after
  // it can read `rc.body` as an object.
  std::string pin = rc.body.is_object() ? api::text_field(rc.body, "pin") : "";
  if (!access::valid_pin(pin))
    return Response::json(
        400, {{"error", "invalid_pin_format"}, {"message", "The PIN must be 4 to 8 digits."}});
  std::string user_id = api::text_field(rc.body, "userId");
  // Without a `userId` the caller is the target.
  if (user_id.empty()) user_id = api::text_field(rc.auth, "id");
  auto s = rc.store.schema();
  const schema::Collection* users = s->find("users");
  auto target =
      users && !user_id.empty() ? records::find_record(rc.conn, *users, user_id) : std::nullopt;
  if (!target) return Response::json(400, {{"error", "user_not_found"}});
  if (!rc.superuser() && !may_set_pin_of(rc, *target))
    return Response::json(403, {{"error", "forbidden"},
                                {"message", "You are not allowed to set this member's PIN."}});
  // The update runs under a superuser identity rather than the caller's, so the check above is
  // where the caller's right is decided.
  records::Requester root;
  root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  json changes = {{"pin_hash", access::hash_pin(pin)}, {"pin_set_at", now_datetime()}};
  records::update_record(*rc.write, rc.store, *s, *users, user_id, changes, root);
  return Response::json(200, {{"ok", true}});
}

}  // namespace

void add_set_pin_route(api::Routes& routes) {
  routes.add("POST", "/api/cash-drawer/set-pin", api::TxMode::Write, set_pin);
}

}  // namespace qz::cash_drawer
