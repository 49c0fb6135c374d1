/*
 * Keeps a customer's point balance and its history in step. A movement goes through record, which
 * reads the customer inside the caller's write, moves the balance and lifetime totals, draws down
 * older earnings when points are spent, and adds a row with the balance before and after. Rows
 * carry remaining_points, the unspent part of incoming points, which spending uses up oldest first
 * and the expiry job later reads. rebuild works the other way and derives the customer's fields
 * from the rows, so both must agree on types and signs.
 */
#include "server/loyalty/ledger.h"

#include <algorithm>

#include "server/access/members.h"
#include "server/api/fields.h"
#include "server/core/clock.h"
#include "server/records/records.h"

namespace qz::loyalty {

using api::number_field;
using api::text_field;
using nlohmann::json;

namespace {

// A fraction is cut off toward zero: 12.9 gives 12 and -12.9 gives -12.
long long whole(const json& record, const char* key) {
  return static_cast<long long>(number_field(record, key));
}

// What each kind of movement adds to the lifetime totals.
void move_totals(json& changes, const json& current, const Entry& e) {
  // The type decides the direction, not the sign of the points: an earn of 50 adds 50, and a
  // reverse_earn of -50 takes 50 off again. An adjust matches no branch and leaves the totals
  // alone.
  long long size = e.points < 0 ? -e.points : e.points;
  auto add = [&](const char* field, long long by) { changes[field] = whole(current, field) + by; };
  if (e.type == "earn") add("loyalty_lifetime_earned", size);
  if (e.type == "reverse_earn") add("loyalty_lifetime_earned", -size);
  if (e.type == "redeem") add("loyalty_lifetime_redeemed", size);
  if (e.type == "reverse_redeem") add("loyalty_lifetime_redeemed", -size);
  if (e.type == "expire") add("loyalty_lifetime_expired", size);
}

// Points leave the oldest earnings first, so expiry takes only what is left of each.
void consume(db::WriteContext& ctx, const db::Store& store, const std::string& customer_id,
             long long points) {
  auto s = store.schema();
  const schema::Collection* rows = s->find("loyalty_transactions");
  auto st = ctx.conn.prepare(
      "SELECT id, remaining_points FROM loyalty_transactions WHERE customer_id = ? AND "
      "remaining_points > 0 ORDER BY created, rowid");
  st.bind(1, customer_id);
  // The rows are collected before the updates start, because those change the very column the
  // query filters on.
  std::vector<std::pair<std::string, long long>> open;
  while (st.step()) open.emplace_back(st.text(0), st.integer(1));
  for (const auto& [id, left] : open) {
    if (points <= 0) break;
    // Spending 70 with 50 and 40 left takes 50 from the first row and 20 from the second, which
    // keeps 20. If the rows run out first, the rest is dropped without an error.
    long long take = std::min(points, left);
    records::update_record(ctx, store, *s, *rows, id, {{"remaining_points", left - take}},
                           records::server_requester());
    points -= take;
  }
}

}  // namespace

json settings_row(db::Connection& conn, const db::Store& store) {
  auto s = store.schema();
  const schema::Collection* c = s->find("loyalty_settings");
  if (!c) return json::object();
  // Should there be several rows, the one with the lowest rowid is used.
  auto st = conn.prepare("SELECT id FROM loyalty_settings ORDER BY rowid LIMIT 1");
  if (!st.step()) return json::object();
  return records::find_record(conn, *c, st.text(0)).value_or(json::object());
}

std::optional<json> customer(db::Connection& conn, const db::Store& store, const std::string& id) {
  auto s = store.schema();
  const schema::Collection* c = s->find("customers");
  if (!c || id.empty()) return std::nullopt;
  return records::find_record(conn, *c, id);
}

long long points_of(const json& customer) { return whole(customer, "loyalty_points"); }

long long held_points(db::Connection& conn, const std::string& customer_id,
                      const std::string& except_order) {
  // A hold stops counting once its expires_at is reached, even while its row still exists. With no
  // matching holds the sum is 0 and not null.
  auto st = conn.prepare(
      "SELECT COALESCE(SUM(points), 0) FROM loyalty_holds WHERE customer_id = ? AND order_id != ? "
      "AND expires_at > ?");
  st.bind(1, customer_id);
  st.bind(2, except_order);
  st.bind(3, now_datetime());
  st.step();
  return st.integer(0);
}

// An unknown customer ends the call with no row and no error, so a caller that must know checks
// first. Nothing here keeps the balance from going below zero; such limits are up to the caller.
void record(db::WriteContext& ctx, const db::Store& store, const Entry& e) {
  auto s = store.schema();
  auto current = customer(ctx.conn, store, e.customer_id);
  if (!current) return;
  long long before = points_of(*current);
  long long after = before + e.points;
  json changes = {{"loyalty_points", after}};
  move_totals(changes, *current, e);
  records::update_record(ctx, store, *s, *s->find("customers"), e.customer_id, changes,
                         records::server_requester());
  // A reversed or expired earning has already had what was left of it taken off.
  if (e.points < 0 && e.type != "reverse_earn" && e.type != "expire")
    consume(ctx, store, e.customer_id, -e.points);
  json settings = settings_row(ctx.conn, store);
  // Incoming points start fully unspent, while outgoing rows get 0 so that consume and the expiry
  // job pass them by. Points given back by reverse_redeem are open in this new row and age from
  // it, not from the earnings they first came from.
  json row = {{"customer_id", e.customer_id},
              {"order_id", e.order_id},
              {"type", e.type},
              {"source_type", e.source_type},
              {"order_source", e.order_source},
              {"points", e.points},
              {"remaining_points", e.points > 0 && (e.type == "earn" || e.type == "adjust" ||
                                                    e.type == "reverse_redeem")
                                       ? e.points
                                       : 0},
              {"value", e.value},
              {"balance_before", before},
              {"balance_after", after},
              {"reason", e.reason.substr(0, 1000)},
              {"settings_version", whole(settings, "version")},
              {"user_name", e.user_name}};
  records::create_record(ctx, store, *s, *s->find("loyalty_transactions"), row,
                         records::server_requester());
}

json rebuild(db::WriteContext& ctx, const db::Store& store, const std::string& customer_id) {
  auto st = ctx.conn.prepare(
      "SELECT type, COALESCE(SUM(points), 0) FROM loyalty_transactions WHERE customer_id = ? "
      "GROUP BY type");
  st.bind(1, customer_id);
  long long points = 0, earned = 0, redeemed = 0, expired = 0;
  while (st.step()) {
    std::string type = st.text(0);
    long long sum = st.integer(1);
    points += sum;
    if (type == "earn" || type == "reverse_earn") earned += sum;
    // Redemptions are stored negative and their reversals positive, so subtracting gives a
    // positive total: -100 and 40 make 60 redeemed.
    if (type == "redeem" || type == "reverse_redeem") redeemed -= sum;
    if (type == "expire") expired -= sum;
  }
  auto s = store.schema();
  auto current = customer(ctx.conn, store, customer_id);
  // The tier cannot be derived from the rows, so it is written back as it stood. The
  // remaining_points of the rows are not recomputed.
  json fields = {{"loyalty_points", points},
                 {"loyalty_lifetime_earned", earned},
                 {"loyalty_lifetime_redeemed", redeemed},
                 {"loyalty_lifetime_expired", expired},
                 {"loyalty_tier", current ? text_field(*current, "loyalty_tier") : ""}};
  records::update_record(ctx, store, *s, *s->find("customers"), customer_id, fields,
                         records::server_requester());
  return fields;
}

}  // namespace qz::loyalty
