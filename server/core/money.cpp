/*
 * Converts between JSON amounts and whole cents, with null read as zero.
 */
#include "server/core/money.h"

#include <cmath>

namespace qz::money {

std::optional<int64_t> to_cents(const nlohmann::json& value) {
  if (value.is_null()) return 0;
  if (!value.is_number()) return std::nullopt;
  double d = value.get<double>();
  // Checked before scaling: 9e15 * 100 = 9e17 still fits in 64 bits, so the rounding cannot
  // overflow.
  if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
  return static_cast<int64_t>(std::llround(d * 100.0));
}

nlohmann::json from_cents(int64_t cents) {
  if (cents % 100 == 0) return cents / 100;
  return static_cast<double>(cents) / 100.0;
}

}  // namespace qz::money
