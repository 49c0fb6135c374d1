/*
 * Counts one use of a promotion and records who used it on which order. The route turns a request
 * body into a claim; sale code can call the same function directly with its own write context. All
 * checks come before the first write, and the counter and the usage row are written together. The
 * update hook keeps the counter closed to ordinary writers, which is why the claim writes as
 * superuser.
 */
#include "server/promotions/claim_usage.h"

#include "server/api/context.h"
#include "server/api/routes.h"

namespace qz::promotions {

namespace asio = boost::asio;
using api::json;
using http::Request;
using http::Response;

namespace {

// Null when the body is not a claim.
std::optional<Claim> read_claim(const json& v) {
  // Only the promotion id is required. An optional id that is absent, null or blank stays null,
  // but one of another type, such as a number, makes the whole body invalid.
  Claim c;
  if (!v.contains("promotionId") || !v["promotionId"].is_string() ||
      v["promotionId"].get<std::string>().empty())
    return std::nullopt;
  c.promotion_id = v["promotionId"];
  for (auto [key, slot] :
       {std::pair{"customerId", &c.customer_id}, std::pair{"sessionId", &c.session_id},
        std::pair{"orderId", &c.order_id}}) {
    if (!v.contains(key) || v[key].is_null()) continue;
    if (!v[key].is_string()) return std::nullopt;
    if (!v[key].get<std::string>().empty()) *slot = v[key];
  }
  return c;
}

// The count query gives a row even when nothing matches, so the result of the step needs no check.
long long count_usages(db::Connection& conn, const std::string& promotion,
                       const std::string& column, const std::string& value) {
  auto st = conn.prepare("SELECT COUNT(*) FROM promotion_usages WHERE promotion_id = ? AND " +
                         db::quote_identifier(column) + " = ?");
  st.bind(1, promotion);
  st.bind(2, value);
  st.step();
  return st.integer(0);
}

// A missing or non-numeric field reads as 0, which for the two limits means unlimited and for the
// counter means unused.
long long number(const json& record, const char* field) {
  const json& v = record.contains(field) ? record[field] : json();
  return v.is_number() ? v.get<long long>() : 0;
}

}  // namespace

ClaimOutcome claim_usage(db::WriteContext& ctx, const db::Store& store, const Claim& claim) {
  auto s = store.schema();
  const schema::Collection* promotions = s->find("promotions");
  const schema::Collection* usages = s->find("promotion_usages");
  if (!promotions || !usages) return {409, {{"error", "promotion_not_found"}}};
  auto promotion = records::find_record(ctx.conn, *promotions, claim.promotion_id);
  if (!promotion) return {409, {{"error", "promotion_not_found"}}};

  long long used = number(*promotion, "usage_count");
  // Looked up before the limits, so a repeat is not refused by the use it made itself: with a
  // limit of 100 and this order holding the 100th use, it still answers 200. A claim without an
  // order has no such protection and counts each time.
  if (claim.order_id.is_string()) {
    auto st = ctx.conn.prepare(
        "SELECT id FROM promotion_usages WHERE promotion_id = ? AND order_id = ? LIMIT 1");
    st.bind(1, claim.promotion_id);
    st.bind(2, claim.order_id.get<std::string>());
    if (st.step())
      return {200, {{"usageCount", used}, {"usageId", st.text(0)}, {"duplicate", true}}};
  }
  std::string name = promotion->value("name", "");
  long long limit = number(*promotion, "usage_limit");
  // Compared before adding: with a limit of 100, a count of 99 passes and becomes 100, and the
  // next claim is refused.
  if (limit > 0 && used >= limit)
    return {409,
            {{"error", "usage_limit_reached"},
             {"name", name},
             {"usageCount", used},
             {"usageLimit", limit}}};
  long long per_customer = number(*promotion, "usage_per_customer");
  // The customer takes precedence over the session. With neither known, the limit per customer
  // cannot be applied and the claim goes through.
  const json& who = claim.customer_id.is_string() ? claim.customer_id : claim.session_id;
  if (per_customer > 0 && who.is_string()) {
    std::string column = claim.customer_id.is_string() ? "customer_id" : "session_id";
    long long mine = count_usages(ctx.conn, claim.promotion_id, column, who.get<std::string>());
    if (mine >= per_customer)
      return {409,
              {{"error", "customer_limit_reached"},
               {"name", name},
               {"usageCount", mine},
               {"usageLimit", per_customer}}};
  }

  // Written through the records layer so the changes reach realtime after the commit.
  records::Requester root;
  // The hook in `add_hooks` refuses a changed `usage_count` from anyone but a superuser, so the
  // claim needs this requester.
  root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  // `used` was read in this same write context, so adding one to it does not lose a use claimed by
  // another till.
  records::update_record(ctx, store, *s, *promotions, claim.promotion_id,
                         {{"usage_count", used + 1}}, root);
  // Null ids are stored as empty text.
  auto text = [](const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };
  auto usage = records::create_record(ctx, store, *s, *usages,
                                      {{"promotion_id", claim.promotion_id},
                                       {"customer_id", text(claim.customer_id)},
                                       {"session_id", text(claim.session_id)},
                                       {"order_id", text(claim.order_id)},
                                       {"usage_count", 1}},
                                      root);
  return {200, {{"usageCount", used + 1}, {"usageId", usage.record.value("id", "")}}};
}

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/promotions/claim-usage", api::TxMode::Write,
             [](api::RouteContext& rc) -> Response {
               // A request without a signed-in record gives an empty collection name and is
               // refused like any other non-user.
               std::string collection =
                   rc.auth.is_object() ? rc.auth.value("collectionName", "") : "";
               if (collection != "users" && collection != schema::kSuperusers)
                 return Response::json(403, {{"error", "forbidden"}});
               std::optional<Claim> claim = read_claim(rc.body);
               if (!claim) return Response::json(400, {{"error", "invalid_request"}});
               ClaimOutcome outcome = claim_usage(*rc.write, rc.store, *claim);
               // A refused claim is returned, not thrown, with the outcome's status and body
               // passed on unchanged.
               return Response::json(outcome.status, outcome.body);
             });
}

void add_hooks(db::Hooks& hooks) {
  // Only the claim (as superuser) counts uses; a till editing a promotion must not reset or
  // bump the counter, whatever form the change takes ("", a number, `usage_count+`).
  hooks.on("promotions", db::HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    // Lets the claim's own update through before the values are compared.
    if (hc.superuser()) return;
    // The values are compared, not the mere presence of the field, so an edit that sends the whole
    // promotion back with its count unchanged is accepted.
    const json& before = hc.current.contains("usage_count") ? hc.current["usage_count"] : json();
    const json& after = hc.record.contains("usage_count") ? hc.record["usage_count"] : json();
    if (before != after)
      throw bad_request(
          "Failed to update record.",
          {{"usage_count",
            field_error("usage_count_read_only", "The usage count changes only with a claim.")}});
  });
}

}  // namespace qz::promotions
