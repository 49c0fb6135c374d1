/*
 * Works out how many points an order earns and what points are worth in money, from the settings
 * and order passed in and without touching the database. earned_points uses line_counts to find
 * the share of the order that earns. The redemption check calls line_counts too, with its own mode
 * and lists, so a change there affects both directions.
 */
#include "server/loyalty/rules.h"

#include <cmath>

#include "server/access/members.h"
#include "server/api/fields.h"

namespace qz::loyalty {

using api::cents;
using api::list_field;
using api::number_field;
using nlohmann::json;

namespace {

// Listed ids may be strings or numbers: a number 12 matches the id "12" through its JSON text,
// while 12.0 does not.
bool names(const json& list, const std::string& id) {
  if (id.empty() || !list.is_array()) return false;
  for (const auto& v : list)
    if ((v.is_string() && v.get<std::string>() == id) || (v.is_number() && v.dump() == id))
      return true;
  return false;
}

std::string first_text(const json& line, const char* a, const char* b) {
  std::string v = api::text_field(line, a);
  return v.empty() ? api::text_field(line, b) : v;
}

// A totalPrice that is present wins even at 0, so a free line adds nothing to the share.
double line_amount(const json& line) {
  if (line.contains("totalPrice")) return number_field(line, "totalPrice");
  return number_field(line, "quantity") * number_field(line, "basePrice");
}

// No list means no restriction. With a list, an order without a payment method fails, because
// names rejects an empty id.
bool allowed_method(const json& methods, const std::string& method) {
  return !methods.is_array() || methods.empty() || names(methods, method);
}

}  // namespace

bool line_counts(const json& line, const std::string& mode, const json& product_ids,
                 const json& category_ids, bool exclude_gift_cards) {
  if (!line.is_object()) return false;
  if (exclude_gift_cards &&
      (line.value("isGiftCard", false) == true || api::text_field(line, "type") == "gift_card"))
    return false;
  if (mode.empty() || mode == "all") return true;
  bool listed = names(product_ids, first_text(line, "productId", "id")) ||
                names(category_ids, first_text(line, "categoryId", "category_id"));
  // Modes other than "exclude" work as an inclusion list here, so with both lists empty no line
  // counts.
  return mode == "exclude" ? !listed : listed;
}

long long earned_points(const json& settings, const json& order) {
  if (!allowed_method(list_field(settings, "earn_eligible_payment_methods"),
                      api::text_field(order, "payment_method")))
    return 0;
  double amount = number_field(order, "subtotal");
  if (settings.value("earn_after_manual_discounts", true) != false)
    amount -= number_field(order, "discount");
  std::string mode = api::text_field(settings, "earn_product_mode");
  json products = list_field(settings, "earn_product_ids");
  json categories = list_field(settings, "earn_category_ids");
  bool gift = settings.value("exclude_gift_cards", true) != false;
  json lines = list_field(order, "items");
  double all = 0, eligible = 0;
  for (const auto& line : lines) {
    double a = line_amount(line);
    all += a;
    if (line_counts(line, mode, products, categories, gift)) eligible += a;
  }
  // Scaling spreads the discount evenly over the lines: a subtotal of 50 less 10 is 40, and with
  // 30 of 50 eligible it becomes 24. Tax and delivery are added afterwards, unscaled. A line sum
  // of 0 or less skips the step, which avoids dividing by zero.
  if (all > 0) amount *= eligible / all;
  if (settings.value("earn_include_tax", false) == true) amount += number_field(order, "tax");
  if (settings.value("earn_include_delivery", false) == true)
    amount += number_field(order, "delivery_fee");
  double rate = settings.contains("earn_rate") ? number_field(settings, "earn_rate") : 1;
  // The cents first, so 19.99 × 1 is 19 and 0.1 + 0.2 is not 0.30000000000000004 short of 0.3.
  double points = std::floor(cents(cents(amount) * rate) + 1e-9);
  return points > 0 ? static_cast<long long>(points) : 0;
}

double redeem_value(const json& settings, long long points) {
  double rate = settings.contains("redeem_rate") ? number_field(settings, "redeem_rate") : 1;
  // A rate of 0 or less counts as 1, like a missing one. At 0.05, 200 points give 10.00.
  if (rate <= 0) rate = 1;
  return cents(static_cast<double>(points) * rate);
}

}  // namespace qz::loyalty
