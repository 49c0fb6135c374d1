// The loyalty programme's arithmetic, apart from the records: which lines count and how many
// points an order earns.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qz::loyalty {

// Whether an order line takes part under a product mode ("all", "include": only the listed
// products or categories, "exclude": all but those), gift cards left out when asked.
bool line_counts(const nlohmann::json& line, const std::string& mode,
                 const nlohmann::json& product_ids, const nlohmann::json& category_ids,
                 bool exclude_gift_cards);

// floor(amount × earn_rate), where the amount is the subtotal (less the discount when
// `earn_after_manual_discounts`), narrowed to the share of the eligible lines, plus the tax and
// the delivery fee when the settings include them; 0 when the payment method may not earn.
long long earned_points(const nlohmann::json& settings, const nlohmann::json& order);

// Money value of redeemed points: points × redeem_rate, the value of one point (a rate of 0 or
// less counts 1), to the cent.
double redeem_value(const nlohmann::json& settings, long long points);

}  // namespace qz::loyalty
