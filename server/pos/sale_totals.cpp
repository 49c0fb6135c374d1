/*
 * Recomputes an order's subtotal and total from its lines, so a caller can compare them with the
 * stored figures. Each price becomes whole cents before it is summed, which makes the final
 * comparison exact.
 */
#include "server/pos/sale_totals.h"

#include <algorithm>
#include <string>

#include "server/api/fields.h"
#include "server/erp/erp_money.h"

namespace qz::pos {

namespace {

using nlohmann::json;

using erp::round_half_up;

int64_t minor(const json& record, const char* key) {
  return round_half_up(api::number_field(record, key) * 100);
}

// Text counts as a number because stored lines may hold prices as strings; null counts as absent.
bool has_number(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && (it->is_number() || it->is_string());
}

}  // namespace

int64_t line_cents(const json& line) {
  if (!line.is_object()) return 0;
  if (!has_number(line, "basePrice")) return minor(line, "totalPrice");
  double quantity = api::number_field(line, "quantity");
  int64_t addons = 0;
  auto list = line.find("selectedAddons");
  if (list != line.end() && list->is_array())
    for (const json& addon : *list)
      if (addon.is_object()) addons += minor(addon, "price");
  double weight = api::number_field(line, "weight");
  int64_t base = minor(line, "basePrice");
  int64_t unit = line.value("isWeight", json(false)) == true && weight > 0
                     ? round_half_up(static_cast<double>(base) * weight)
                     : base;
  return round_half_up(quantity * static_cast<double>(unit + addons));
}

SaleTotals sale_totals(const json& order) {
  SaleTotals out;
  for (const json& line : api::list_field(order, "items")) out.subtotal += line_cents(line);
  // The discount is held between 0 and the subtotal, so it can neither raise the total nor eat
  // into the tax.
  int64_t discount =
      std::clamp<int64_t>(minor(order, "discount"), 0, std::max<int64_t>(0, out.subtotal));
  out.total = std::max<int64_t>(0, out.subtotal - discount + minor(order, "tax"));
  return out;
}

bool adds_up(const json& order) {
  SaleTotals want = sale_totals(order);
  int64_t total = minor(order, "total");
  if (minor(order, "subtotal") != want.subtotal) return false;
  return total == want.total + minor(order, "delivery_fee");
}

}  // namespace qz::pos
