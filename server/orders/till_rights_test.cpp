/*
 * Runs the till rights rule over a table of order pairs, stored and written, and checks which
 * rights each pair needs. Small builders make lines and orders as JSON and nest, so a row shows
 * just the field that matters to it. They take their JSON by value, which leaves the shared lines
 * in the test body unchanged from row to row. The catalogue is a set of lambdas over fixed data,
 * so the rule runs here with no database behind it. A second test pins the right ids and refusal
 * texts.
 */
#include "server/orders/till_rights.h"

#include <gtest/gtest.h>

#include <map>

namespace qz::orders {
namespace {

using nlohmann::json;

// Pizza holds real numbers and arrays while soup holds text, so a row with both lines passes only
// if the rule reads either form: a soup line at 4.5 has to match the stored "4.5".
const std::map<std::string, json> kProducts = {
    {"pizza",
     {{"price", 10},
      {"variants", json::array({{{"id", "large"}, {"name", "Large"}, {"price", 14}}})},
      {"addons", json::array({{{"id", "olives"}, {"name", "Olives"}, {"price", 1}}})}}},
    // As stored: the lists are JSON text.
    {"soup", {{"price", "4.5"}, {"variants", "[]"}, {"addons", "[]"}}},
};

// The lambdas capture nothing and read only kProducts and literals, so the returned catalogue
// stays valid after this function ends.
TillCatalogue catalogue() {
  TillCatalogue c;
  c.product = [](const std::string& id) -> std::optional<json> {
    auto it = kProducts.find(id);
    if (it == kProducts.end()) return std::nullopt;
    return it->second;
  };
  // Cheese is sold only as a supplement and olives only as the pizza's own add-on, so the row with
  // both makes the rule look in the two places. An id found in neither, such as "gold", needs the
  // price right even at price 0.
  c.supplement_price = [](const std::string& id) -> std::optional<double> {
    if (id == "cheese") return 1.5;
    return std::nullopt;
  };
  // Neither "made-up" nor "last-week" is offered. The first is a new claim and needs the discount
  // right; the second passes because the stored order already carried it.
  c.promotion_offered = [](const std::string& id) { return id == "happy-hour"; };
  // A percentage, not a fraction: 10 on a subtotal of 20 allows a discount of 2.
  c.customer_discount = [](const std::string& id) -> std::optional<double> {
    if (id == "regular") return 10;
    return std::nullopt;
  };
  return c;
}

// The kitchen status follows from the two counts: 2 sent of 2 is "sent", 1 sent of 3 is "pending".
// The base price leaves add-ons out, so a pizza with olives still has 10 here.
json line(const char* cart_id, const char* product, double unit, double quantity = 1,
          double sent = 0) {
  return {{"cartId", cart_id},
          {"id", product},
          {"basePrice", unit},
          {"quantity", quantity},
          {"sentQuantity", sent},
          {"kitchenStatus", sent >= quantity ? "sent" : "pending"},
          {"selectedAddons", json::array()}};
}

// Sets or replaces one key on a copy. Calls can be nested, the innermost applied first.
json with(json value, const char* key, json field) {
  value[key] = std::move(field);
  return value;
}

json addon(const char* id, double price) { return {{"id", id}, {"name", id}, {"price", price}}; }

// The subtotal is not worked out from the lines, so a row whose result depends on it has to pass
// one that fits. The discount is both the entered value and the resulting amount, as they are
// equal for type "$".
json order(json lines, double subtotal = 20, double discount = 0) {
  return {{"items", std::move(lines)},  {"subtotal", subtotal},
          {"discount", discount},       {"discount_type", "$"},
          {"discount_value", discount}, {"applied_promotions", json::array()}};
}

// The amount is taken as given and not computed, so a row can pair an entered discount with a
// figure it does not yield: 10 percent of 10 is 1, and the row that writes 6 needs the discount
// right.
json percent(json o, double value, double amount) {
  o["discount_type"] = "%";
  o["discount_value"] = value;
  o["discount"] = amount;
  return o;
}

// Raises the discount by the claim but leaves the entered value alone, so a claim of 2 on an
// undiscounted order gives discount 2 with value 0. Needs an order from order(), since the
// discount must already be a number.
json claiming(json o, const char* promotion, double amount) {
  o["applied_promotions"].push_back({{"promotionId", promotion}, {"discountAmount", amount}});
  o["discount"] = o["discount"].get<double>() + amount;
  return o;
}

// The expected rights are compared as a whole vector, so they must stand in the order the rule
// returns them, and a surplus right fails as much as a missing one.
struct Case {
  const char* name;
  json before;  // null on create
  json after;
  std::vector<TillRight> expected;
};

using R = TillRight;

TEST(TillRights, FollowTheDifferenceBetweenTheStoredOrderAndTheWrite) {
  const json pizza = line("a", "pizza", 10);
  const json soup = line("b", "soup", 4.5);
  // Both units are with the kitchen, so lowering the line to 1 takes one back. With 1 sent of 3,
  // lowering to 2 still covers the sent unit and needs nothing.
  const json sent_pizza = line("a", "pizza", 10, 2, 2);
  const json sent_soup = line("b", "soup", 4.5, 1, 1);
  // The default subtotal is 20, so the customer's own 10 percent comes to 2 and the 15 percent row
  // to 3.
  const json regular = with(order({pizza}), "customer_id", "regular");
  const Case cases[] = {
      // Prices
      {"catalogue prices", json(), order({pizza, soup}), {}},
      {"a variant's price replaces the product's",
       json(),
       order({with(with(pizza, "selectedVariant", {{"id", "large"}, {"price", 14}}), "basePrice",
                   14)}),
       {}},
      {"a variant at the product's price",
       json(),
       order({with(pizza, "selectedVariant", {{"id", "large"}, {"price", 14}})}),
       {R::PriceOverride}},
      {"a variant the product does not have",
       json(),
       order({with(pizza, "selectedVariant", {{"id", "tiny"}, {"price", 10}})}),
       {R::PriceOverride}},
      {"a lowered unit price", json(), order({with(pizza, "basePrice", 5)}), {R::PriceOverride}},
      {"the product's add-on and a supplement at their prices",
       json(),
       order({with(pizza, "selectedAddons", {addon("olives", 1), addon("cheese", 1.5)})}),
       {}},
      {"a supplement made cheaper",
       json(),
       order({with(pizza, "selectedAddons", {addon("cheese", 0.5)})}),
       {R::PriceOverride}},
      {"a supplement as the till's extra button names it, at its price",
       json(),
       order({with(pizza, "selectedAddons",
                   {addon("supp-cheese-1700000000000-x1y", 1.5),
                    addon("supp-cheese-1700000000500-a2b", 1.5)})}),
       {}},
      {"a supplement as the till names it, made cheaper",
       json(),
       order({with(pizza, "selectedAddons", {addon("supp-cheese-1700000000000-x1y", 1)})}),
       {R::PriceOverride}},
      {"an add-on nobody sells",
       json(),
       order({with(pizza, "selectedAddons", {addon("gold", 0)})}),
       {R::PriceOverride}},
      {"a product that does not exist",
       json(),
       order({line("a", "caviar", 1)}),
       {R::PriceOverride}},
      {"a line stored at yesterday's price, left as it was",
       order({with(pizza, "basePrice", 9)}),
       order({with(with(pizza, "basePrice", 9), "quantity", 3)}),
       {}},
      {"a stored line repriced",
       order({pizza}),
       order({with(pizza, "basePrice", 8)}),
       {R::PriceOverride}},
      {"a stored line given a cheaper add-on",
       order({pizza}),
       order({with(pizza, "selectedAddons", {addon("olives", 0)})}),
       {R::PriceOverride}},
      // The kitchen's units
      {"a sent line removed", order({sent_pizza, soup}), order({soup}), {R::RemoveItem}},
      {"a sent line lowered",
       order({sent_pizza, soup}),
       order({with(sent_pizza, "quantity", 1), soup}),
       {R::RemoveItem}},
      {"a line lowered by units the kitchen does not have yet",
       order({line("a", "pizza", 10, 3, 1)}),
       order({line("a", "pizza", 10, 2, 1)}),
       {}},
      {"a line never sent removed", order({pizza, soup}), order({soup}), {}},
      {"a sent line edited goes again whole, nothing taken back",
       order({sent_pizza, soup}),
       order({with(line("a", "pizza", 10, 2, 0), "note", "no basil"), soup}),
       {}},
      {"a line marked sent without a count",
       order({with(with(soup, "kitchenStatus", "sent"), "sentQuantity", nullptr)}),
       order({line("c", "soup", 4.5)}),
       {R::RemoveItem}},
      {"several lines emptied at once",
       order({sent_pizza, sent_soup}),
       order(json::array()),
       {R::Clear}},
      {"several lines never sent emptied", order({pizza, soup}), order(json::array()), {R::Clear}},
      {"the only line emptied, sent", order({sent_soup}), order(json::array()), {R::RemoveItem}},
      {"the only line emptied, never sent", order({soup}), order(json::array()), {}},
      // Discounts
      {"a manual amount", json(), order({pizza}, 10, 5), {R::DiscountOverride}},
      {"a manual percentage", json(), percent(order({pizza}, 10), 20, 2), {R::DiscountOverride}},
      {"a promotion that exists", json(), claiming(order({pizza}, 10), "happy-hour", 2), {}},
      {"a promotion nobody made",
       json(),
       claiming(order({pizza}, 10), "made-up", 2),
       {R::DiscountOverride}},
      {"a loyalty redemption", json(), with(order({pizza}, 10, 3), "loyalty_redeem_value", 3), {}},
      {"the customer's own percentage", json(), percent(regular, 10, 2), {}},
      {"more than the customer's own", json(), percent(regular, 15, 3), {R::DiscountOverride}},
      {"the customer's own percentage for another customer",
       json(),
       with(percent(regular, 10, 2), "customer_id", "stranger"),
       {R::DiscountOverride}},
      {"a stored percentage follows a line added",
       percent(order({pizza}, 10), 10, 1),
       percent(order({pizza, soup}, 14.5), 10, 1.45),
       {}},
      {"a stored amount raised",
       order({pizza}, 10, 5),
       order({pizza}, 10, 8),
       {R::DiscountOverride}},
      {"a stored amount lowered or dropped", order({pizza}, 10, 5), order({pizza}, 10, 0), {}},
      {"the same entered discount with a larger amount",
       percent(order({pizza}, 10), 10, 1),
       percent(order({pizza}, 10), 10, 6),
       {R::DiscountOverride}},
      {"a stored claim whose promotion is gone since",
       claiming(order({pizza}, 10), "last-week", 2),
       claiming(order({pizza, soup}, 14.5), "last-week", 2),
       {}},
      {"everything at once",
       order({sent_pizza, soup}, 24.5),
       order({with(soup, "basePrice", 1)}, 1, 1),
       {R::RemoveItem, R::PriceOverride, R::DiscountOverride}},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed name tells which row
  // failed.
  for (const Case& c : cases)
    EXPECT_EQ(till_rights_needed(c.before, c.after, catalogue()), c.expected) << c.name;
}

// The functions return C strings, so STREQ compares the characters where EQ would compare
// pointers.
TEST(TillRights, NameTheRightAndThePageWords) {
  EXPECT_STREQ(till_right_id(TillRight::PriceOverride), "sales.cart.price_override");
  EXPECT_STREQ(till_refusal(TillRight::PriceOverride), "You cannot change price.");
  EXPECT_STREQ(till_right_id(TillRight::Clear), "sales.cart.clear");
  EXPECT_STREQ(till_refusal(TillRight::DiscountOverride),
               "You do not have permission to apply discounts.");
}

}  // namespace
}  // namespace qz::orders
