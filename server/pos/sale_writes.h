// What the till's sale routes (checkout, paying a held order) write alike: money records as the
// server, the movement texts filled from the page's translations, and the table the sale frees.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/api/routes.h"
#include "server/cash/tenders.h"
#include "server/core/json_member.h"

namespace qz::pos {

using nlohmann::json;

const schema::Collection& collection(const api::RouteContext& rc, const char* name);

// The page's translated text with its {{name}} placeholders filled.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& vars);

// Writes a money record as the server; a refusal is answered with `code`.
json write_money(api::RouteContext& rc, const char* name, const json& fields, const char* code);

// The customer's payments of a sale: one completed payment per tender above zero, with `note`
// and its register as reference. When the order had payments before, its figures are counted
// again from all of them.
void write_sale_payments(api::RouteContext& rc, const std::vector<cash::Tender>& tenders,
                         const std::string& customer_id, const std::string& order_id,
                         const std::string& note);

// Counts one use of each promotion the sale applied (`sent`, and those the order records in
// its `applied_promotions`), once per order whichever sale route pays it; a use over its limit
// is logged and answered with `counted` false, never undoing the sale. Answers one entry per
// promotion: the claim's answer with `promotionId` and `counted`.
json claim_promotions(api::RouteContext& rc, const json& order, const json& sent,
                      const std::string& customer_id, const std::string& session_id);

// The order's table stays with the newest other open order on it, or becomes free. Answers
// {id, status ("available" or "dine-in"), orderId}, or null when the order has no table.
json settle_table(api::RouteContext& rc, const json& order);

}  // namespace qz::pos
