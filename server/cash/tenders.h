// What a sale route reads of the money handed over: amounts in cents within one bound, the
// tenders of a body (a method and an amount on a register) and the registers they name, so the
// till's checkout and a delivery's collection accept and refuse the same bodies.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/api/routes.h"
#include "server/db/sqlite.h"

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

// Cash handed over above `due` is change: it comes off the cash tenders, the last first (those
// left at zero are dropped), so the tenders then take exactly what is due. Answers the cash as
// handed over and the change. Card and e-wallet tenders that alone come to more than is due are
// refused (400 `tender_above_due`): no change is given on a card.
struct Change {
  int64_t cash_tendered = 0;
  int64_t change = 0;
};
Change give_change(std::vector<Tender>& tenders, int64_t due);

// The tenders an order's money came in by, one per method (cash, card, ewallet, in that order),
// summed from the order's takings in the ledger (the sale's own movements and those of the
// payments naming it); a movement without a method is cash.
std::vector<Tender> taken_for_order(db::Connection& conn, const std::string& order_id);

// How a refund of `paid` cents goes back on `register_id`: each card and app tender as it was
// `taken`, never more than is left to give back, and the rest in cash, so the drawer gives back
// only the cash it took. Zero amounts are left out.
std::vector<Tender> refund_tenders(int64_t paid, const std::vector<Tender>& taken,
                                   const std::string& register_id);

// The order's payment fields as a sale leaves them.
const char* payment_status(int64_t paid, int64_t due);
std::string payment_method(bool term, const std::vector<Tender>& tenders);

}  // namespace qz::cash
