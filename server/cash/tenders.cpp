/*
 * Turns the tenders of a request into checked cents, takes the change off them, and splits a
 * refund over the tenders an order was paid with. give_change edits in place the kind of list
 * read_tenders returns, so payment_method can answer differently before and after it.
 * taken_for_order rebuilds such a list from the ledger in the form refund_tenders expects. Refused
 * input is thrown as a coded 400, and nothing here writes to the database.
 */
#include "server/cash/tenders.h"

#include <algorithm>

#include "server/api/route_answers.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/core/money.h"
#include "server/records/records.h"

namespace qz::cash {

using money::to_cents;

namespace {

// An int64_t has room for about 92 million amounts of this size, which keeps the plain sums of
// tenders below from overflowing.
constexpr int64_t kMaxCents = 100000000000;  // 10^9 in major units

}  // namespace

int64_t amount_cents(const json& value, const char* field) {
  // The kind is tested before converting, so a text or a boolean is refused whatever to_cents
  // would make of it.
  auto cents = value.is_null() || value.is_number() ? to_cents(value) : std::nullopt;
  if (!cents || *cents < 0 || *cents > kMaxCents)
    throw coded_error(400, "invalid_amount", "An amount must be a number of at least 0.", field);
  return *cents;
}

std::vector<Tender> read_tenders(const json& body, const std::string& chosen_register) {
  const json& list = member(body, "tenders");
  if (list.is_null()) return {};
  if (!list.is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "tenders");
  std::vector<Tender> out;
  for (const json& item : list) {
    if (!item.is_object()) throw coded_error(400, "invalid_request", "Must be a list.", "tenders");
    Tender t{api::body_text(item, "method"), amount_cents(member(item, "amount"), "tenders"),
             api::body_text(item, "registerId")};
    if (t.method != "cash" && t.method != "card" && t.method != "ewallet")
      throw coded_error(400, "invalid_method", "A method is cash, card or ewallet.", "tenders");
    if (t.register_id.empty()) t.register_id = chosen_register;
    out.push_back(std::move(t));
  }
  return out;
}

void check_registers(api::RouteContext& rc, const std::string& chosen_register,
                     const std::vector<Tender>& tenders) {
  const schema::Collection& registers = records::collection(rc.store, "cash_registers");
  if (!records::find_record(rc.conn, registers, chosen_register))
    throw coded_error(400, "register_not_found", "No such cash register.", "registerId");
  // Tenders on the chosen register skip a second lookup; an unknown one is reported on `tenders`
  // rather than `registerId`.
  for (const auto& t : tenders)
    if (t.register_id != chosen_register &&
        !records::find_record(rc.conn, registers, t.register_id))
      throw coded_error(400, "register_not_found", "No such cash register.", "tenders");
}

Change give_change(std::vector<Tender>& tenders, int64_t due) {
  Change out;
  int64_t paid = 0;
  for (const auto& t : tenders) {
    paid += t.cents;
    if (t.method == "cash") out.cash_tendered += t.cents;
  }
  // An exact or short payment leaves the list untouched, zero amounts included, with the cash
  // tendered filled in and no change.
  if (paid <= due) return out;
  out.change = paid - due;
  // Thrown before any tender is altered. Passing it also means the cash covers the change, so the
  // loop below brings `left` to 0.
  if (out.change > out.cash_tendered)
    throw coded_error(400, "tender_above_due",
                      "A card or e-wallet payment cannot be more than what is due.", "tenders");
  int64_t left = out.change;
  for (auto it = tenders.rbegin(); it != tenders.rend() && left > 0; ++it) {
    if (it->method != "cash") continue;
    int64_t off = std::min(it->cents, left);
    it->cents -= off;
    left -= off;
  }
  // Only cash is dropped at zero; a card or e-wallet tender of 0 stays.
  std::erase_if(tenders, [](const Tender& t) { return t.method == "cash" && t.cents == 0; });
  return out;
}

std::vector<Tender> taken_for_order(db::Connection& conn, const std::string& order_id) {
  // The three entries fix both the order of the answer and the methods counted; their register
  // stays empty because movements of several registers may be summed together.
  std::vector<Tender> out = {{"cash", 0, ""}, {"card", 0, ""}, {"ewallet", 0, ""}};
  // One OR rather than two queries, so a movement naming both the order and one of its payments is
  // counted once.
  auto st = conn.prepare(
      "SELECT type, operation_type, payment_method, CAST(ROUND(amount * 100) AS INTEGER) FROM "
      "cash_transactions WHERE related_order_id = ?1 OR (related_payment_id != '' AND "
      "related_payment_id IN (SELECT id FROM payments WHERE order_id = ?1))");
  st.bind(1, order_id);
  while (st.step()) {
    if (!is_taking(st.text(0), st.text(1))) continue;
    std::string method = st.text(2);
    auto it = std::find_if(out.begin(), out.end(), [&](const Tender& t) {
      return t.method == (method.empty() ? "cash" : method);
    });
    // A taking with any other method is skipped, so refund_tenders would give that part back in
    // cash.
    if (it != out.end()) it->cents += st.integer(3);
  }
  std::erase_if(out, [](const Tender& t) { return t.cents == 0; });
  return out;
}

std::vector<Tender> refund_tenders(int64_t paid, const std::vector<Tender>& taken,
                                   const std::string& register_id) {
  std::vector<Tender> out;
  int64_t left = paid;
  // The cash taken is not read: cash is whatever the other tenders leave. Paid 900 with card 400
  // and ewallet 300 gives 200 in cash.
  for (const auto& t : taken) {
    if (t.method == "cash" || left <= 0) continue;
    int64_t back = std::min(t.cents, left);
    if (back > 0) out.push_back({t.method, back, register_id});
    left -= back;
  }
  // Goes in front to keep the cash-first order of taken_for_order.
  if (left > 0) out.insert(out.begin(), Tender{"cash", left, register_id});
  return out;
}

// Testing `due` first makes an order with nothing due "paid" even when nothing was paid.
const char* payment_status(int64_t paid, int64_t due) {
  return paid >= due ? "paid" : paid > 0 ? "partial" : "unpaid";
}

// Counts tenders, not methods: cash on two registers is also "Split".
std::string payment_method(bool term, const std::vector<Tender>& tenders) {
  if (term) return "term";
  if (tenders.size() > 1) return "Split";
  return tenders.empty() ? "cash" : tenders.front().method;
}

}  // namespace qz::cash
