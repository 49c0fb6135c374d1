/*
 * Takes points from a reservation at the till to a booked redemption, and earns, reverses and
 * expires them as orders and time move on. authorize_redeem stores a hold without touching the
 * balance; book_redemption later turns the order's figures, or the hold's, into a debit through
 * record. on_order_written compares an order before and after a write and acts on the change into
 * paid or reversed. An order's ledger rows also mark which steps are done, so a repeated write
 * does not book them twice.
 */
#include "server/loyalty/loyalty.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/access/pin.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/loyalty/ledger.h"
#include "server/loyalty/rules.h"
#include "server/records/records.h"

namespace qz::loyalty {

namespace {

using api::list_field;
using api::number_field;
using api::RouteContext;
using api::text_field;
using api::TxMode;
using http::Response;
using nlohmann::json;

// Beyond this many points an adjustment needs the caller's PIN.
constexpr long long kAdjustWithoutPin = 100;

Response code(int status, const char* error, json extra = json::object()) {
  extra["error"] = error;
  return Response::json(status, extra);
}

using access::may;

// A body that is not an object gives an empty id, which the handlers then answer as an invalid
// request or as not found.
std::string body_id(const json& body, const char* key) {
  return body.is_object() ? text_field(body, key) : std::string();
}

// A positive (or, for adjustments, non-zero) whole number of points.
std::optional<long long> body_points(const json& body, bool signed_allowed) {
  if (!body.is_object() || !body.contains("points")) return std::nullopt;
  const json& v = body["points"];
  if (!v.is_number()) return std::nullopt;
  // Read as a double so that 3.0 passes and 2.5 does not. The bound of 1e12 also keeps the cast to
  // long long in range.
  double d = v.get<double>();
  if (d != std::floor(d) || std::abs(d) > 1e12) return std::nullopt;
  auto p = static_cast<long long>(d);
  if (signed_allowed ? p == 0 : p <= 0) return std::nullopt;
  return p;
}

std::string in_minutes(long long minutes) {
  return format_datetime(std::chrono::system_clock::now() + std::chrono::minutes(minutes));
}

using records::collection;

std::optional<json> find(db::Connection& conn, const db::Store& store, const char* name,
                         const std::string& id) {
  // An empty id and a collection the schema lacks both count as not found, so the lookup below is
  // reached with a known name.
  if (id.empty() || !store.schema()->find(name)) return std::nullopt;
  return records::find_record(conn, collection(store, name), id);
}

void drop_hold(db::Connection& conn, const std::string& order_id) {
  conn.run("DELETE FROM loyalty_holds WHERE order_id = ?", {order_id});
}

bool paid(const json& order) { return text_field(order, "payment_status") == "paid"; }

// The first refusal, in the order the till tells them apart; empty when the points may be held.
std::string redeem_refusal(db::Connection& conn, const json& settings, const json& customer,
                           const json& order, long long points) {
  long long min = static_cast<long long>(number_field(settings, "min_redeem_points"));
  long long max = static_cast<long long>(number_field(settings, "max_redeem_per_order"));
  if (points < min) return "below_min";
  // The order's total is after its current redemption; the points may cover what was due before.
  double due = number_field(order, "total") + number_field(order, "loyalty_redeem_value");
  // A maximum of 0 or less means no cap.
  if (max > 0 && points > max) return "above_max";
  // An order at 15 after a discount of 5 had 20 due, so points worth 20 pass and points worth 21
  // do not. The tiny margin lets an exact match through despite floating-point error.
  if (redeem_value(settings, points) > due + 1e-9) return "above_due";
  // An empty list admits every method, and an order that has no method yet is not refused for it.
  json methods = list_field(settings, "redeem_eligible_payment_methods");
  std::string method = text_field(order, "payment_method");
  if (!methods.empty() && !method.empty() &&
      std::find(methods.begin(), methods.end(), json(method)) == methods.end())
    return "payment_not_eligible";
  std::string mode = text_field(settings, "redeem_product_mode");
  json lines = list_field(order, "items");
  // One line that counts is enough. An order without lines passes when the mode is empty or "all",
  // but fails under a restricted mode, as it has nothing that could match.
  bool any = false;
  for (const auto& line : lines)
    any = any || line_counts(line, mode, list_field(settings, "redeem_product_ids"),
                             list_field(settings, "redeem_category_ids"),
                             settings.value("exclude_gift_cards", true) != false);
  if (!any && (!lines.empty() || (!mode.empty() && mode != "all"))) return "products_not_eligible";
  long long balance = points_of(customer);
  // This order's own hold is left out, so asking again with another amount does not compete with
  // itself. With 100 points and 60 held elsewhere, asking for 50 is a reservation_conflict. That
  // test comes first, so while other holds exist it also answers for a request above the whole
  // balance.
  long long others = held_points(conn, text_field(customer, "id"), text_field(order, "id"));
  if (others > 0 && points > balance - others) return "reservation_conflict";
  if (points > balance) return "insufficient_points";
  return "";
}

// Needs a route with TxMode::Write, since the hold is created through rc.write. The customer's
// balance stays as it is; only the hold keeps the points from being promised to another order.
Response authorize_redeem(RouteContext& rc) {
  if (!may(rc, "loyalty.redeem")) return code(403, "forbidden");
  if (!rc.body.is_object()) return code(400, "invalid_request");
  auto points = body_points(rc.body, false);
  if (!points)
    return code(400, "invalid_points", {{"message", "points must be a positive whole number."}});
  auto customer = loyalty::customer(rc.conn, rc.store, body_id(rc.body, "customerId"));
  if (!customer) return code(404, "customer_not_found");
  auto order = find(rc.conn, rc.store, "orders", body_id(rc.body, "orderId"));
  if (!order) return code(404, "order_not_found");
  if (paid(*order)) return code(409, "order_paid");
  json settings = settings_row(rc.conn, rc.store);
  if (settings.value("enabled", false) != true) return code(409, "loyalty_disabled");
  std::string refusal = redeem_refusal(rc.conn, settings, *customer, *order, *points);
  if (!refusal.empty()) return code(409, refusal.c_str());

  std::string order_id = text_field(*order, "id");
  // A lifetime of 0 or less becomes 30 minutes, since a hold that lapsed at once would reserve
  // nothing.
  long long ttl = static_cast<long long>(number_field(settings, "reservation_ttl_minutes"));
  // This value is stored with the hold, and book_redemption accepts it for the same number of
  // points even if redeem_rate has changed in between.
  double value = redeem_value(settings, *points);
  json hold = {{"customer_id", text_field(*customer, "id")},
               {"order_id", order_id},
               {"points", *points},
               {"value", value},
               {"expires_at", in_minutes(ttl > 0 ? ttl : 30)},
               {"user", text_field(rc.auth, "id")}};
  // One hold per order: a new amount replaces the old one.
  drop_hold(rc.conn, order_id);
  records::create_record(*rc.write, rc.store, *rc.store.schema(),
                         collection(rc.store, "loyalty_holds"), hold, records::server_requester());
  return Response::json(200,
                        {{"points", *points}, {"value", value}, {"expiresAt", hold["expires_at"]}});
}

Response release_redeem(RouteContext& rc) {
  if (!may(rc, "loyalty.redeem")) return code(403, "forbidden");
  std::string order_id = body_id(rc.body, "orderId");
  if (order_id.empty()) return code(400, "invalid_request");
  auto order = find(rc.conn, rc.store, "orders", order_id);
  // Once paid, the hold is already settled into a redemption; releasing would hand points back.
  if (order && paid(*order)) return code(409, "order_paid");
  // An order that cannot be found still has its hold deleted. Releasing twice is no error: the
  // second call finds no row and answers released as false.
  int released = rc.conn.run("DELETE FROM loyalty_holds WHERE order_id = ?", {order_id});
  return Response::json(200, {{"released", released > 0}});
}

Response adjust(RouteContext& rc) {
  if (!may(rc, "loyalty.adjust")) return code(403, "forbidden");
  if (!rc.body.is_object()) return code(400, "invalid_request");
  auto points = body_points(rc.body, true);
  if (!points)
    return code(400, "invalid_points", {{"message", "points must be a non-zero whole number."}});
  std::string customer_id = body_id(rc.body, "customerId");
  auto customer = loyalty::customer(rc.conn, rc.store, customer_id);
  if (!customer) return code(404, "customer_not_found");
  // The size counts in both directions: 100 and -100 pass without a PIN, 101 and -101 ask for one.
  // A superuser is not asked.
  if (!rc.superuser() && std::abs(*points) > kAdjustWithoutPin) {
    std::string pin = text_field(rc.body, "pin");
    if (pin.empty()) return code(403, "pin_required");
    auto check = access::check_pin(rc.conn, text_field(rc.auth, "id"), pin);
    if (check.outcome != access::PinOutcome::Ok) {
      auto [status, answer] = access::pin_refusal(check);
      return Response::json(status, answer);
    }
  }
  // The callback below returns nothing, so it leaves its outcome in these two variables and the
  // answer is chosen after the write.
  std::string refused;
  long long now_points = 0;
  api::write_now(rc.store, [&](db::WriteContext& ctx) {
    // The balance may have moved since the first read, so it is read again inside the write that
    // changes it. With 30 points and an adjustment of -50 the result would be -20, and the change
    // is refused.
    auto fresh = loyalty::customer(ctx.conn, rc.store, customer_id);
    if (!fresh) {
      refused = "customer_not_found";
      return;
    }
    if (points_of(*fresh) + *points < 0) {
      refused = "insufficient_points";
      return;
    }
    Entry e{customer_id,
            "",
            "adjust",
            *points,
            0,
            text_field(rc.body, "reason"),
            text_field(rc.auth, "name"),
            ""};
    // Set explicitly because Entry defaults to "order" and this movement belongs to none.
    e.source_type = "manual";
    record(ctx, rc.store, e);
    now_points = points_of(*fresh) + *points;
  });
  if (refused == "customer_not_found") return code(404, "customer_not_found");
  if (!refused.empty()) return code(409, refused.c_str());
  return Response::json(200, {{"points", now_points}});
}

Response rebuild_route(RouteContext& rc) {
  if (!may(rc, "loyalty.adjust")) return code(403, "forbidden");
  std::string customer_id = body_id(rc.body, "customerId");
  if (customer_id.empty()) return code(400, "invalid_request");
  // Checked here because rebuild goes on to update the customer without a check of its own.
  if (!loyalty::customer(rc.conn, rc.store, customer_id)) return code(404, "customer_not_found");
  return Response::json(200, rebuild(*rc.write, rc.store, customer_id));
}

// Either field is enough, so a refunded payment reverses the points even when the order's status
// stays unchanged.
bool reversed(const json& order) {
  std::string status = text_field(order, "status");
  return status == "cancelled" || status == "refunded" ||
         text_field(order, "payment_status") == "refunded";
}

// The points of the order's rows of that kind; nothing when it has none.
std::optional<long long> booked(db::Connection& conn, const std::string& order_id,
                                const char* type) {
  auto st = conn.prepare(
      "SELECT COALESCE(SUM(points), 0), COUNT(*) FROM loyalty_transactions WHERE order_id = ? AND "
      "type = ?");
  st.bind(1, order_id);
  st.bind(2, std::string(type));
  st.step();
  // No rows and rows that add up to 0 are different answers: callers use the presence of a value
  // to tell that a step was already done.
  if (st.integer(1) == 0) return std::nullopt;
  return st.integer(0);
}

void settle_and_earn(db::HookContext& hc, const json& order) {
  const db::Store& store = *hc.store;
  std::string order_id = text_field(order, "id");
  std::string source = text_field(order, "source");
  std::string user = text_field(hc.auth, "name");
  // Comes before the earning so that an order cannot be paid with the points it earns itself. It
  // also comes before the enabled check, so a discount already given is still debited when loyalty
  // has been switched off.
  book_redemption(hc.ctx, store, order, user);
  std::string customer_id = text_field(order, "customer_id");
  json settings = settings_row(hc.ctx.conn, store);
  if (customer_id.empty() || settings.value("enabled", false) != true) return;
  // An order that goes from paid to unpaid and back arrives here again; its earn row stops a
  // second earning.
  if (booked(hc.ctx.conn, order_id, "earn") || !customer(hc.ctx.conn, store, customer_id)) return;
  long long earned = earned_points(settings, order);
  if (earned <= 0) return;
  record(hc.ctx, store, {customer_id, order_id, "earn", earned, 0, "", user, source});
  records::update_record(hc.ctx, store, *store.schema(), collection(store, "orders"), order_id,
                         {{"loyalty_points_earned", earned}}, records::server_requester());
}

void reverse(db::HookContext& hc, const json& order) {
  const db::Store& store = *hc.store;
  std::string order_id = text_field(order, "id");
  drop_hold(hc.ctx.conn, order_id);
  std::string user = text_field(hc.auth, "name");
  std::string source = text_field(order, "source");
  // The customer is taken from the ledger row and not from the order, whose customer_id may have
  // changed since or may have been empty when the hold supplied it.
  auto customer_of = [&](const char* type) {
    auto st = hc.ctx.conn.prepare(
        "SELECT customer_id FROM loyalty_transactions WHERE order_id = ? AND type = ? LIMIT 1");
    st.bind(1, order_id);
    st.bind(2, std::string(type));
    return st.step() ? st.text(0) : std::string();
  };
  long long earned = booked(hc.ctx.conn, order_id, "earn").value_or(0);
  if (earned > 0 && !booked(hc.ctx.conn, order_id, "reverse_earn")) {
    std::string customer_id = customer_of("earn");
    // record does not draw down earnings for reverse_earn, so what is left of this one is closed
    // here. If 50 were earned and 30 of them spent, the last 20 go to 0 while the balance still
    // falls by the full 50, which can take it below zero.
    hc.ctx.conn.run(
        "UPDATE loyalty_transactions SET remaining_points = 0 WHERE order_id = ? AND type = 'earn'",
        {order_id});
    record(hc.ctx, store, {customer_id, order_id, "reverse_earn", -earned, 0, "", user, source});
  }
  // Redeem rows are negative, so a sum of -200 is booked back as 200.
  long long redeemed = booked(hc.ctx.conn, order_id, "redeem").value_or(0);
  if (redeemed < 0 && !booked(hc.ctx.conn, order_id, "reverse_redeem"))
    record(hc.ctx, store,
           {customer_of("redeem"), order_id, "reverse_redeem", -redeemed, 0, "", user, source});
}

void on_order_written(db::HookContext& hc) {
  const json& before = hc.current;
  const json& order = hc.record;
  // Without an earlier state the order counts as neither reversed nor paid, so one first written
  // as paid is settled at once. Reversal is tested first: an order written as both cancelled and
  // paid does not earn.
  bool was_reversed = before.is_object() && reversed(before);
  if (reversed(order)) {
    if (!was_reversed) reverse(hc, order);
    return;
  }
  bool was_paid = before.is_object() && paid(before);
  if (paid(order) && !was_paid) settle_and_earn(hc, order);
}

void expire_points(jobs::JobContext& job) {
  db::Connection& conn = job.write.conn;
  json settings = settings_row(conn, job.store);
  if (settings.value("expiration_enabled", false) != true) return;
  long long days = static_cast<long long>(number_field(settings, "expiration_days"));
  // Zero or negative days switch expiry off; otherwise the cutoff would be now or later and take
  // fresh points too.
  if (days <= 0) return;
  std::string cutoff =
      format_datetime(std::chrono::system_clock::now() - std::chrono::hours(24 * days));
  auto st = conn.prepare(
      "SELECT id, customer_id, remaining_points FROM loyalty_transactions WHERE "
      "remaining_points > 0 AND created < ? ORDER BY created");
  st.bind(1, cutoff);
  std::vector<std::tuple<std::string, std::string, long long>> lapsed;
  while (st.step()) lapsed.emplace_back(st.text(0), st.text(1), st.integer(2));
  for (const auto& [id, customer_id, left] : lapsed) {
    // The row is closed here because record does not draw down earnings for expire, and an open
    // row would be picked up again by the next run.
    conn.run("UPDATE loyalty_transactions SET remaining_points = 0 WHERE id = ?", {id});
    // Read again for each row, as an earlier pass may have lowered the same customer's balance.
    // With 40 left in the row and a balance of 25, 25 expire. With no customer, or a balance of 0
    // or less, the row is closed and nothing is booked.
    auto c = customer(conn, job.store, customer_id);
    long long points = c ? std::min(left, std::max(0LL, points_of(*c))) : 0;
    if (points > 0) {
      Entry e{customer_id, "", "expire", -points, 0, "expired", "system", ""};
      e.source_type = "system";
      record(job.write, job.store, e);
    }
  }
}

}  // namespace

void book_redemption(db::WriteContext& ctx, const db::Store& store, const json& order,
                     const std::string& user_name) {
  std::string order_id = text_field(order, "id");
  // A sale can be written on account first and as paid later; once a redeem row exists, a further
  // call just clears the hold.
  if (booked(ctx.conn, order_id, "redeem")) {
    drop_hold(ctx.conn, order_id);
    return;
  }
  // The query does not look at expires_at, so a lapsed hold that has not been deleted yet still
  // supplies its figures.
  auto hold =
      ctx.conn.prepare("SELECT customer_id, points, value FROM loyalty_holds WHERE order_id = ?");
  hold.bind(1, order_id);
  std::optional<std::tuple<std::string, long long, double>> held;
  if (hold.step()) held.emplace(hold.text(0), hold.integer(1), hold.real(2));

  // The order's own fields are the discount it was sold with; an order that carries none
  // redeems what its hold holds.
  auto points = static_cast<long long>(number_field(order, "loyalty_points_redeemed"));
  double value = number_field(order, "loyalty_redeem_value");
  if (points <= 0 && value <= 0 && held) {
    points = std::get<1>(*held);
    value = std::get<2>(*held);
  }
  if (points <= 0 && value <= 0) {
    drop_hold(ctx.conn, order_id);
    return;
  }
  std::string customer_id = text_field(order, "customer_id");
  if (customer_id.empty() && held) customer_id = std::get<0>(*held);
  auto c = customer(ctx.conn, store, customer_id);
  // Points held for other orders are theirs; a lapsed or released hold of this one reserves
  // nothing, so the balance must still cover the points now.
  long long available = c ? points_of(*c) - held_points(ctx.conn, customer_id, order_id) : 0;
  // If the points match the hold, its stored value is the ceiling, otherwise the current rate sets
  // it. At a rate of 0.05, 200 points are worth 10.00: a discount of 10.00 passes and 10.01 does
  // not, as the margin is half a cent. A value without points is refused as well.
  double worth = held && std::get<1>(*held) == points
                     ? std::get<2>(*held)
                     : redeem_value(settings_row(ctx.conn, store), points);
  if (points <= 0 || points > available || value > worth + 0.005)
    throw coded_error(409, "points_unavailable",
                      "The customer's loyalty points for this discount are no longer available.",
                      "loyalty_points_redeemed");
  // Nothing has been written up to here, so a throw above leaves the balance and the hold as they
  // were.
  record(ctx, store,
         {customer_id, order_id, "redeem", -points, value, "", user_name,
          text_field(order, "source")});
  drop_hold(ctx.conn, order_id);
}

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/loyalty/authorize-redeem", TxMode::Write, authorize_redeem);
  routes.add("POST", "/api/loyalty/release-redeem", TxMode::Write, release_redeem);
  // The PIN's hash check stays off the writer; the change is a write of its own.
  routes.add("POST", "/api/loyalty/adjust", TxMode::None, adjust);
  routes.add("POST", "/api/loyalty/rebuild", TxMode::Write, rebuild_route);
}

// Creates and updates share one handler, which tells them apart by the earlier state. Deleting an
// order drops its hold but leaves its ledger rows, so the customer's balance does not move.
void add_hooks(db::Hooks& hooks) {
  add_settings_hooks(hooks);
  hooks.on("orders", db::HookEvent::AfterCreate, on_order_written);
  hooks.on("orders", db::HookEvent::AfterUpdate, on_order_written);
  hooks.on("orders", db::HookEvent::BeforeDelete,
           [](db::HookContext& hc) { drop_hold(hc.ctx.conn, text_field(hc.record, "id")); });
}

// held_points already ignores lapsed holds, so deleting them frees no further points. It does end
// their use by book_redemption for an order that carries no figures of its own.
void add_jobs(jobs::Scheduler& jobs) {
  jobs.daily("loyalty.expire_points", 3, 0, expire_points);
  jobs.every("loyalty.release_lapsed_holds", std::chrono::minutes(5), [](jobs::JobContext& job) {
    job.write.conn.run("DELETE FROM loyalty_holds WHERE expires_at <= ?", {now_datetime()});
  });
}

}  // namespace qz::loyalty
