// What a sale route reads of the money handed over: amounts in cents within one bound, the
// tenders of a body (a method and an amount on a register) and the registers they name, so the
// till's checkout and a delivery's collection accept and refuse the same bodies.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/api/routes.h"

namespace qz::cash {

using nlohmann::json;

struct Tender {
  std::string method;
  int64_t cents = 0;
  std::string register_id;
};

// A finite amount of at least 0 and at most 10^9, in cents; absent or null is 0. Anything else
// is refused with `invalid_amount` on `field`.
int64_t amount_cents(const json& value, const char* field);

// The body's `tenders` in their order, zero amounts kept; one without a register takes
// `chosen_register`. Refused: a list that is not one, a method other than cash, card or ewallet.
std::vector<Tender> read_tenders(const json& body, const std::string& chosen_register);

// The chosen register and every tender's register must exist (`register_not_found`).
void check_registers(api::RouteContext& rc, const std::string& chosen_register,
                     const std::vector<Tender>& tenders);

// The order's payment fields as a sale leaves them.
const char* payment_status(int64_t paid, int64_t due);
std::string payment_method(bool term, const std::vector<Tender>& tenders);

}  // namespace qz::cash
