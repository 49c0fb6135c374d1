// The till's rights, held by the data server on every member's write of an order: from the
// stored order (nothing on create) and the write, which guarded cart changes the write makes.
//   - a line priced other than its product (its variant's price, its add-ons' prices) needs
//     sales.cart.price_override;
//   - a manual discount beyond what the order already carried, what its entered discount gives on
//     the new subtotal, or the customer's own discount needs sales.cart.discount_override;
//   - taking back units the kitchen already has (a sent line removed or lowered) needs
//     sales.cart.remove_item;
//   - emptying an order of several lines needs sales.cart.clear.
// Superusers (and so the server's own routes) are not held; neither is an online order as it
// arrives nor a kiosk order as it is approved, whose figures are the guest's. An edit marked as
// the order editor's or the delivery dialog's passes under sales.invoices.edit, their own right.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/db/hooks.h"

namespace qz::orders {

enum class TillRight { Clear, RemoveItem, PriceOverride, DiscountOverride };

// The catalogue id of the right, and the words the till shows when it is missing.
const char* till_right_id(TillRight right);
const char* till_refusal(TillRight right);

// What the rule looks up, asked only for what the write changes.
struct TillCatalogue {
  // A product record (`price`, `variants`, `addons`), or nullopt when there is none.
  std::function<std::optional<nlohmann::json>(const std::string& id)> product;
  // A supplement's price, or nullopt when there is none.
  std::function<std::optional<double>(const std::string& id)> supplement_price;
  // Whether a promotion of that id exists and is active.
  std::function<bool(const std::string& id)> promotion_offered;
  // The customer's own discount in percent when the customer is active and has one.
  std::function<std::optional<double>(const std::string& id)> customer_discount;
};

// The rights the write needs, each once, in the order clear, remove, price, discount. `before` is
// null on create.
std::vector<TillRight> till_rights_needed(const nlohmann::json& before, const nlohmann::json& after,
                                          const TillCatalogue& catalogue);

void add_till_rights_hooks(db::Hooks& hooks);

}  // namespace qz::orders
