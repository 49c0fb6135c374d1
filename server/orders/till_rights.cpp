#include "server/orders/till_rights.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/db/store.h"
#include "server/orders/numbers.h"

namespace qz::orders {

using api::cents;
using api::list_field;
using api::number_field;

using api::text_field;
using nlohmann::json;

namespace {

// A cent either way is the rounding of figures the pages compute in minor units.
constexpr double kCent = 0.01 + 1e-9;

json object_or_null(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_object() ? *it : json();
}

std::string product_of(const json& line) {
  std::string id = text_field(line, "productId");
  return id.empty() ? text_field(line, "id") : id;
}

std::vector<json> lines_of(const json& order) {
  std::vector<json> out;
  if (!order.is_object()) return out;
  for (const json& line : list_field(order, "items"))
    if (line.is_object()) out.push_back(line);
  return out;
}

// Lines are told apart by the till's cart id; a line without one by its place.
std::string key_of(const json& line, std::size_t at) {
  std::string id = text_field(line, "cartId");
  return id.empty() ? "#" + std::to_string(at) : id;
}

std::map<std::string, json> by_key(const std::vector<json>& lines) {
  std::map<std::string, json> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.emplace(key_of(lines[i], i), lines[i]);
  return out;
}

// The units the kitchen has: the line's sent count, else all of it once the line is sent.
double sent_units(const json& line) {
  auto it = line.find("sentQuantity");
  if (it != line.end() && it->is_number()) return it->get<double>();
  return text_field(line, "kitchenStatus") == "sent" ? number_field(line, "quantity") : 0;
}

std::vector<std::pair<std::string, double>> addons_of(const json& line) {
  std::vector<std::pair<std::string, double>> out;
  for (const json& addon : list_field(line, "selectedAddons"))
    if (addon.is_object())
      out.emplace_back(text_field(addon, "id"), cents(number_field(addon, "price")));
  std::sort(out.begin(), out.end());
  return out;
}

std::string variant_of(const json& line) {
  json variant = object_or_null(line, "selectedVariant");
  return variant.is_object() ? text_field(variant, "id") : "";
}

bool same_pricing(const json& a, const json& b) {
  return product_of(a) == product_of(b) && variant_of(a) == variant_of(b) &&
         cents(number_field(a, "basePrice")) == cents(number_field(b, "basePrice")) &&
         addons_of(a) == addons_of(b);
}

std::optional<json> option_of(const json& product, const char* list, const std::string& id) {
  for (const json& option : list_field(product, list))
    if (option.is_object() && text_field(option, "id") == id) return option;
  return std::nullopt;
}

// The till's extra button names each supplement it adds "supp-<supplement id>-<time>-<random>",
// so the same supplement added twice stays two add-ons; any other id is the supplement's own.
std::string supplement_of(const std::string& addon_id) {
  const std::string prefix = "supp-";
  if (addon_id.rfind(prefix, 0) != 0) return addon_id;
  std::size_t end = addon_id.find('-', prefix.size());
  return addon_id.substr(prefix.size(),
                         end == std::string::npos ? std::string::npos : end - prefix.size());
}

// The unit is the product's price, or its chosen variant's (which replaces it), and each add-on
// the price of the product's own add-on or of the supplement it names.
bool priced_as_catalogue(const json& line, const TillCatalogue& catalogue) {
  std::string product_id = product_of(line);
  if (product_id.empty()) return false;
  std::optional<json> product = catalogue.product(product_id);
  if (!product) return false;
  double unit = number_field(*product, "price");
  if (std::string variant = variant_of(line); !variant.empty()) {
    std::optional<json> chosen = option_of(*product, "variants", variant);
    if (!chosen) return false;
    unit = number_field(*chosen, "price");
  }
  if (cents(number_field(line, "basePrice")) != cents(unit)) return false;
  for (const auto& [id, price] : addons_of(line)) {
    std::optional<double> listed;
    if (std::optional<json> own = option_of(*product, "addons", id))
      listed = number_field(*own, "price");
    else
      listed = catalogue.supplement_price(supplement_of(id));
    if (!listed || cents(*listed) != price) return false;
  }
  return true;
}

bool needs_price_override(const std::vector<json>& before, const std::vector<json>& after,
                          const TillCatalogue& catalogue) {
  std::map<std::string, json> stored = by_key(before);
  for (std::size_t i = 0; i < after.size(); ++i) {
    auto was = stored.find(key_of(after[i], i));
    if (was != stored.end() && same_pricing(was->second, after[i])) continue;
    if (!priced_as_catalogue(after[i], catalogue)) return true;
  }
  return false;
}

bool takes_back_sent_units(const std::vector<json>& before, const std::vector<json>& after) {
  std::map<std::string, json> now = by_key(after);
  for (std::size_t i = 0; i < before.size(); ++i) {
    double sent = sent_units(before[i]);
    if (sent <= 0) continue;
    auto it = now.find(key_of(before[i], i));
    double left = it == now.end() ? 0 : number_field(it->second, "quantity");
    if (left < sent) return true;
  }
  return false;
}

// The order's discount beyond the promotions it claims and the loyalty redemption: the manual
// one. A claim counts when its promotion is on offer or the stored order already carried it.
double manual_discount(const json& order, const std::set<std::string>& carried,
                       const TillCatalogue& catalogue) {
  if (!order.is_object()) return 0;
  double explained = number_field(order, "loyalty_redeem_value");
  for (const json& claim : list_field(order, "applied_promotions")) {
    if (!claim.is_object()) continue;
    std::string id = text_field(claim, "promotionId");
    if (id.empty()) continue;
    if (carried.count(id) || catalogue.promotion_offered(id))
      explained += number_field(claim, "discountAmount");
  }
  return std::max(0.0, cents(number_field(order, "discount") - explained));
}

bool is_percent(const json& order) {
  std::string type = text_field(order, "discount_type");
  return type == "%" || type == "percent";
}

// What the entered discount (percent or amount) gives on the order's subtotal.
double entered_discount(const json& order, double value) {
  double subtotal = number_field(order, "subtotal");
  if (value <= 0) return 0;
  double amount = is_percent(order) ? subtotal * value / 100 : value;
  return cents(std::min(amount, std::max(0.0, subtotal)));
}

bool needs_discount_override(const json& before, const json& after,
                             const TillCatalogue& catalogue) {
  std::set<std::string> carried;
  for (const json& claim : list_field(before, "applied_promotions"))
    if (claim.is_object()) carried.insert(text_field(claim, "promotionId"));
  carried.erase("");
  double manual = manual_discount(after, carried, catalogue);
  if (manual < kCent) return false;
  double value = number_field(after, "discount_value");
  // A discount the order already carried stays, and the same entered discount follows the
  // subtotal as lines come and go.
  double allowed = manual_discount(before, carried, catalogue);
  if (allowed > 0 && is_percent(before) == is_percent(after) &&
      cents(number_field(before, "discount_value")) == cents(value))
    allowed = std::max(allowed, entered_discount(after, value));
  // Picking a customer applies their own discount: the till does it for whoever may pick one.
  std::string customer = text_field(after, "customer_id");
  if (!customer.empty() && is_percent(after))
    if (std::optional<double> own = catalogue.customer_discount(customer);
        own && cents(*own) == cents(value))
      allowed = std::max(allowed, entered_discount(after, value));
  return manual > allowed + kCent;
}

std::optional<json> read_row(db::Connection& conn, const std::string& sql, const std::string& id,
                             const std::vector<const char*>& columns) {
  auto st = conn.prepare(sql);
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  json row = json::object();
  for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = st.text(static_cast<int>(i));
  return row;
}

bool has_collection(const db::Store& store, const char* name) {
  return store.schema()->find(name) != nullptr;
}

// Read from the write's own transaction, and only for what the rule asks.
TillCatalogue catalogue_of(db::Connection& conn, const db::Store& store) {
  TillCatalogue c;
  bool products = has_collection(store, "products");
  bool supplements = has_collection(store, "supplements");
  bool promotions = has_collection(store, "promotions");
  bool customers = has_collection(store, "customers");
  c.product = [&conn, products](const std::string& id) -> std::optional<json> {
    if (!products) return std::nullopt;
    return read_row(conn, "SELECT price, variants, addons FROM products WHERE id = ?", id,
                    {"price", "variants", "addons"});
  };
  c.supplement_price = [&conn, supplements](const std::string& id) -> std::optional<double> {
    if (!supplements) return std::nullopt;
    auto st = conn.prepare("SELECT price FROM supplements WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return st.real(0);
  };
  c.promotion_offered = [&conn, promotions](const std::string& id) {
    if (!promotions) return false;
    auto st = conn.prepare("SELECT 1 FROM promotions WHERE id = ? AND isActive = 1");
    st.bind(1, id);
    return st.step();
  };
  c.customer_discount = [&conn, customers](const std::string& id) -> std::optional<double> {
    if (!customers) return std::nullopt;
    auto st = conn.prepare("SELECT default_discount, status FROM customers WHERE id = ?");
    st.bind(1, id);
    if (!st.step() || st.text(1) != "active") return std::nullopt;
    return st.real(0);
  };
  return c;
}

// An online order as it arrives (its queue row still pending) and a kiosk order as it is
// approved (the kiosk's hook, run before, has just approved its row) carry the guest's lines and
// figures, priced where the guest ordered.
bool is_guest_order_arriving(db::HookContext& hc) {
  std::string cloud = text_field(hc.record, "cloud_order_id");
  if (!cloud.empty() && has_collection(*hc.store, "cloud_orders")) {
    auto st = hc.ctx.conn.prepare(
        "SELECT 1 FROM cloud_orders WHERE cloud_id = ? AND status = 'pending' LIMIT 1");
    st.bind(1, cloud);
    if (st.step()) return true;
  }
  std::string number = text_field(hc.record, "order_number");
  if (normalized_source(text_field(hc.record, "source")) == Source::Kiosk && !number.empty() &&
      has_collection(*hc.store, "kiosk_orders")) {
    auto st = hc.ctx.conn.prepare(
        "SELECT 1 FROM kiosk_orders WHERE kiosk_order_number = ? AND order_number = ? AND "
        "status = 'approved' LIMIT 1");
    st.bind(1, number);
    st.bind(2, number);
    if (st.step()) return true;
  }
  return false;
}

void hold_to_till_rights(db::HookContext& hc, const json& before) {
  if (hc.superuser()) return;
  if (!before.is_object() && is_guest_order_arriving(hc)) return;
  std::vector<TillRight> needed =
      till_rights_needed(before, hc.record, catalogue_of(hc.ctx.conn, *hc.store));
  if (needed.empty()) return;
  // The order editor and the delivery dialog change lines, prices and the discount under the
  // invoice edit right, which they check before offering it.
  std::string writer = hc.body ? text_field(*hc.body, "updatedBy") : "";
  bool editor = writer.find(":order_edit") != std::string::npos &&
                access::holds(hc.ctx.conn, hc.auth, "sales.invoices.edit");
  for (TillRight right : needed) {
    if (editor || access::holds(hc.ctx.conn, hc.auth, till_right_id(right))) continue;
    throw ApiError(
        403, till_refusal(right),
        {{"error", "forbidden"}, {"code", "forbidden"}, {"right", till_right_id(right)}});
  }
}

}  // namespace

const char* till_right_id(TillRight right) {
  switch (right) {
    case TillRight::Clear:
      return "sales.cart.clear";
    case TillRight::RemoveItem:
      return "sales.cart.remove_item";
    case TillRight::PriceOverride:
      return "sales.cart.price_override";
    case TillRight::DiscountOverride:
      return "sales.cart.discount_override";
  }
  return "";
}

const char* till_refusal(TillRight right) {
  switch (right) {
    case TillRight::Clear:
      return "You do not have permission to clear the cart.";
    case TillRight::RemoveItem:
      return "You do not have permission to remove items.";
    case TillRight::PriceOverride:
      return "You cannot change price.";
    case TillRight::DiscountOverride:
      return "You do not have permission to apply discounts.";
  }
  return "";
}

std::vector<TillRight> till_rights_needed(const json& before, const json& after,
                                          const TillCatalogue& catalogue) {
  std::vector<TillRight> out;
  std::vector<json> was = lines_of(before);
  std::vector<json> now = lines_of(after);
  // Removing the only line is removing a line; emptying several at once is clearing the cart.
  bool cleared = was.size() > 1 && now.empty();
  if (cleared) out.push_back(TillRight::Clear);
  if (!cleared && takes_back_sent_units(was, now)) out.push_back(TillRight::RemoveItem);
  if (needs_price_override(was, now, catalogue)) out.push_back(TillRight::PriceOverride);
  if (needs_discount_override(before, after, catalogue)) out.push_back(TillRight::DiscountOverride);
  return out;
}

void add_till_rights_hooks(db::Hooks& hooks) {
  hooks.on("orders", db::HookEvent::BeforeCreate,
           [](db::HookContext& hc) { hold_to_till_rights(hc, json()); });
  hooks.on("orders", db::HookEvent::BeforeUpdate,
           [](db::HookContext& hc) { hold_to_till_rights(hc, hc.current); });
}

}  // namespace qz::orders
