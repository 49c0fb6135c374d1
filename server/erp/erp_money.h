// The till's money rule in whole cents, the same arithmetic as the pages' order totals: a sale
// the till computed and the server priced again agree to the cent.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qz::erp {

// Nearest integer, halves up, after cutting binary noise to 15 significant digits.
inline long long round_half_up(double v) {
  if (!std::isfinite(v)) return 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return static_cast<long long>(std::floor(std::stod(buf) + 0.5));
}

inline long long to_cents(double amount) { return round_half_up(amount * 100); }
inline double to_amount(long long cents) { return static_cast<double>(cents) / 100; }

struct TillLine {
  double unit_price = 0;
  double qty = 0;
};

struct TillTotals {
  long long subtotal = 0, discount = 0, tax = 0, total = 0, grand_total = 0;
};

// Lines, a fixed cart discount, a tax rate when enabled and a tip.
inline TillTotals till_totals(const std::vector<TillLine>& lines, double discount, bool tax_enabled,
                              double tax_rate, double tip) {
  TillTotals t;
  for (const auto& line : lines)
    if (line.qty > 0)
      t.subtotal += round_half_up(static_cast<double>(to_cents(line.unit_price)) * line.qty);
  long long manual = discount > 0 ? to_cents(discount) : 0;
  t.discount = std::max(0LL, std::min(manual, t.subtotal));
  long long base = std::max(0LL, t.subtotal - t.discount);
  if (tax_enabled && tax_rate != 0)
    t.tax = round_half_up(static_cast<double>(base) * tax_rate / 100);
  t.total = std::max(0LL, t.subtotal - t.discount + t.tax);
  t.grand_total = t.total + to_cents(tip);
  return t;
}

}  // namespace qz::erp
