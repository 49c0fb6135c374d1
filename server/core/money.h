// Amounts in whole cents, so sums and comparisons of money never drift with floating point.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace qz::money {

// A stored or sent amount in cents, rounded half away from zero; nullopt when not a finite number.
std::optional<int64_t> to_cents(const nlohmann::json& value);
// Cents back into the number stored (whole amounts without a fraction).
nlohmann::json from_cents(int64_t cents);

}  // namespace qz::money
