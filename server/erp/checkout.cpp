// POST /api/erp/checkout: one retail sale in one write transaction. The lines are priced again
// from the catalogue, a differing total is refused, and the sale, its stock movements and its
// register movements are written together; a retry with the same client key and body answers
// the stored sale instead of charging twice.
#include <openssl/evp.h>

#include <cmath>

#include "server/access/members.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/core/ids.h"
#include "server/erp/erp.h"
#include "server/erp/erp_money.h"
#include "server/erp/erp_records.h"

namespace qz::erp {

namespace {

using api::number_field;
using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// A refusal the till looks up by `error`; it rolls the route's writes back.
struct Refusal {
  // The HTTP status of the answer; `code` goes out as `error`, as `message` and again under
  // `data`.
  int status;
  std::string code;
  // Members laid beside `error` at the top level of the answer, such as `serverTotal` for a totals
  // mismatch.
  json extra = json::object();
};

Response answer(const Refusal& r) {
  json body = {{"error", r.code}, {"message", r.code}, {"data", {{"error", r.code}}}};
  // Runs after the fixed members are set, so a key in `extra` named `error` or `message` would
  // replace the one above.
  for (const auto& [k, v] : r.extra.items()) body[k] = v;
  return Response::json(r.status, body);
}

// SHA-256 of the body's serialised text, as 64 lowercase hex digits. The json type keeps object
// keys sorted, so two bodies that differ just in key order or spacing give the same digest, while
// 1 and 1.0 do not.
std::string digest(const json& body) {
  std::string text = body.dump();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < len; ++i) {
    // High half of the byte first: 0x3a becomes "3a".
    s.push_back(hex[out[i] >> 4]);
    s.push_back(hex[out[i] & 15]);
  }
  return s;
}

// The body's member `key`, or null; read in place, not copied.
const json& member(const json& body, const char* key) {
  // Static, so that a missing key can also be answered by reference. A found member lives inside
  // `body`, so the reference must not outlast it.
  static const json none;
  auto it = body.find(key);
  return it == body.end() ? none : *it;
}

// Tells three cases apart: nothing for a missing or null member, NaN for one that is there but is
// no finite number, else the number. Callers can so default an absent value with `value_or` and
// still refuse a malformed one: "5" sent as text becomes NaN, not 0.
std::optional<double> finite(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_number() || !std::isfinite(it->get<double>())) return std::nan("");
  return it->get<double>();
}

// The oldest settings row, or an empty object when there is no such collection or row; checkout
// then reads `erpEnabled` as false and refuses the sale.
json settings_record(RouteContext& rc) {
  const auto* settings = rc.store.schema()->find("settings");
  if (!settings) return json::object();
  auto st = rc.conn.prepare("SELECT id FROM settings ORDER BY created LIMIT 1");
  if (!st.step()) return json::object();
  auto record = records::find_record(rc.conn, *settings, st.text(0));
  return record ? *record : json::object();
}

// The till's tax rule over `invoiceSettings` (an object or JSON text).
std::pair<bool, double> tax_of(const json& settings) {
  json invoice = settings.value("invoiceSettings", json::object());
  // Parsed with exceptions off: malformed text yields a discarded value, which is not an object,
  // so the next check answers no tax.
  if (invoice.is_string()) invoice = json::parse(invoice.get<std::string>(), nullptr, false);
  if (!invoice.is_object()) return {false, 0};
  double rate = invoice.contains("taxRate") && invoice["taxRate"].is_number()
                    ? invoice["taxRate"].get<double>()
                    : 0;
  // Written as a negation so that NaN falls to 0 along with negative rates.
  if (!(rate > 0)) rate = 0;
  // Tax is on unless `showTax` is exactly false; a missing or null member leaves it on. The rate
  // is returned either way: a rate of 20 with `showTax` false gives {false, 20}.
  bool enabled = !(invoice.contains("showTax") && invoice["showTax"] == false);
  return {enabled && rate > 0, rate};
}

// A line as price_line settled it from the catalogue; the totals, the stored items and the stock
// movements are made from this, not from what the till sent.
struct PricedLine {
  std::string variant_id, variant_name, product_id, product_name;
  bool tracks_stock = false;
  double avg_cost = 0;
  // Stays null when the line named no barcode, which is what the is_object tests on it ask.
  json barcode;
  // `qty` counts packs and both prices are per pack; `pack` is how many of the variant one pack
  // holds. A `qty` of 2 with a `pack` of 6 is charged twice and takes 12 from stock.
  double qty = 0, pack = 1, unit_price = 0, catalog_price = 0;
};

// A pack size below 1 or not finite counts as 1, so a barcode can't shrink or cancel the stock a
// line takes.
double pack_qty(const json& barcode) {
  double p = number_field(barcode, "pack_qty");
  return std::isfinite(p) && p >= 1 ? p : 1;
}

// One line of the body priced from the catalogue.
std::variant<PricedLine, Refusal> price_line(RouteContext& rc, const json& line) {
  if (!line.is_object()) return Refusal{400, "line_missing_variant"};
  std::string variant_id = text_field(line, "variantId");
  if (variant_id.empty()) return Refusal{400, "line_missing_variant"};
  PricedLine out;
  // The variant with its product in one kept statement: a 50-line basket reads 50 rows, not 100
  // whole records.
  auto st = rc.conn.prepare(
      "SELECT v.price, v.avg_cost, v.name, v.status, p.id, p.name, p.type, p.status FROM "
      "erp_variants v LEFT JOIN erp_products p ON p.id = v.product_id WHERE v.id = ?");
  st.bind(1, variant_id);
  if (!st.step()) return Refusal{404, "variant_not_found"};
  // The LEFT JOIN still gives a row when the variant's product is gone, with a NULL product id;
  // this tells that case from an unknown variant.
  if (st.column_type(4) == SQLITE_NULL) return Refusal{404, "product_not_found"};
  if (st.text_view(7) != "active" || st.text_view(3) != "active")
    return Refusal{409, "not_sellable"};
  out.variant_id = variant_id;
  out.variant_name = st.text(2);
  out.product_id = st.text(4);
  out.product_name = st.text(5);
  // Products of another type, such as a service, are sold without a stock movement.
  out.tracks_stock = st.text_view(6) == "stock";
  out.avg_cost = st.real(1);
  double variant_price = st.real(0);
  if (std::string barcode_id = text_field(line, "barcodeId"); !barcode_id.empty()) {
    auto barcode = records::find_record(rc.conn, collection(rc.store, "erp_barcodes"), barcode_id);
    // A barcode of another variant would bring that one's pack size and pack price to this line.
    if (!barcode || text_field(*barcode, "variant_id") != variant_id)
      return Refusal{409, "barcode_variant_mismatch"};
    out.barcode = *barcode;
    out.pack = pack_qty(*barcode);
  }
  auto qty = finite(line, "qty");
  // The negated comparison refuses NaN as well as zero and negatives; fractions pass, up to a
  // million.
  if (!qty || !(*qty > 0) || *qty > 1e6) return Refusal{400, "line_bad_qty"};
  out.qty = *qty;
  double pack_price = out.barcode.is_object() ? number_field(out.barcode, "pack_price") : 0;
  // A pack price of its own wins over the multiplied one: a variant at 2.50 in a pack of 6 costs
  // 15.00, or 12.00 if the barcode's `pack_price` is 12.
  out.catalog_price = pack_price > 0 ? pack_price : variant_price * out.pack;
  out.unit_price = out.catalog_price;
  // The till may leave the price out and gets the catalogue's. A malformed one arrives here as NaN
  // and fails the range check.
  if (auto price = finite(line, "unitPrice")) {
    if (!(*price >= 0) || *price > 1e9) return Refusal{400, "line_bad_price"};
    // Compared in cents, so floating-point noise doesn't count as an override. A price that does
    // differ, higher or lower, needs the right; an equal one leaves the catalogue's figure in
    // place.
    if (to_cents(*price) != to_cents(out.catalog_price)) {
      if (!access::may(rc, "erp.pos.price_override"))
        return Refusal{403, "price_override_forbidden"};
      out.unit_price = *price;
    }
  }
  return out;
}

json sale_items(const std::vector<PricedLine>& lines) {
  json items = json::array();
  for (const auto& l : lines) {
    json item = {{"key", l.variant_id},
                 {"variantId", l.variant_id},
                 {"productId", l.product_id},
                 {"productName", l.product_name},
                 {"variantName", l.variant_name},
                 {"packQty", l.pack},
                 {"qty", l.qty},
                 {"unitPrice", l.unit_price},
                 {"catalogUnitPrice", l.catalog_price},
                 {"tracksStock", l.tracks_stock}};
    if (l.barcode.is_object()) {
      // The barcode's id joins the key, so a variant sold both loose and by barcode in one sale
      // has two distinct keys.
      item["key"] = l.variant_id + "::" + text_field(l.barcode, "id");
      item["barcodeId"] = text_field(l.barcode, "id");
      item["barcode"] = text_field(l.barcode, "barcode");
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Each line's price as the catalogue has it now, in the order sent: a till that read the
// catalogue before a change can say which line moved and offer the new price.
json line_prices(const std::vector<PricedLine>& lines) {
  json out = json::array();
  for (const auto& l : lines)
    out.push_back({{"variantId", l.variant_id},
                   {"unitPrice", l.unit_price},
                   {"catalogUnitPrice", l.catalog_price}});
  return out;
}

// The refusals all come before the sale number is drawn, which is the first write here. The order
// matters: a retry is looked up before anything is priced, so it gets its stored answer even if
// prices, stock or rights to discount have changed since.
Response checkout(RouteContext& rc) {
  const json& body = rc.body;
  if (!body.is_object()) return answer({400, "checkout_failed"});
  json settings = settings_record(rc);
  if (settings.value("erpEnabled", false) != true) return answer({409, "erp_disabled"});
  if (!access::may(rc, "erp.pos.sell")) return answer({403, "forbidden"});
  std::string client_key = text_field(body, "clientKey");
  if (client_key.empty()) return answer({400, "missing_client_key"});

  const auto& sales = collection(rc.store, "erp_sales");
  // Taken over the whole body, `clientKey` included, so a changed line, tender or total under the
  // same key is a different request.
  std::string body_digest = digest(body);
  {
    auto st = rc.conn.prepare("SELECT id FROM erp_sales WHERE client_key = ?");
    st.bind(1, client_key);
    if (st.step()) {
      auto sale = records::find_record(rc.conn, sales, st.text(0));
      // Both must hold for a replay. The same key with another body, or on a sale that isn't
      // completed, is refused rather than answered with a sale the till didn't ask for.
      if (sale && text_field(*sale, "status") == "completed" &&
          text_field(*sale, "request_digest") == body_digest)
        return Response::json(200, sale->value("answer", json::object()));
      return answer({409, "client_key_reused"});
    }
  }

  // A missing member comes back as null, which is no array, and so gets the same refusal as an
  // empty list.
  const json& lines_in = member(body, "lines");
  if (!lines_in.is_array() || lines_in.empty()) return answer({400, "no_lines"});
  const json& tenders_in = member(body, "tenders");
  if (!tenders_in.is_array() || tenders_in.empty()) return answer({400, "no_tenders"});
  std::string register_id = text_field(body, "registerId");
  if (register_id.empty()) return answer({400, "missing_register"});
  if (!records::find_record(rc.conn, collection(rc.store, "cash_registers"), register_id))
    return answer({404, "register_not_found"});

  std::vector<PricedLine> lines;
  for (const auto& line : lines_in) {
    auto priced = price_line(rc, line);
    // The first line that can't be priced ends the checkout with its own refusal.
    if (auto* refusal = std::get_if<Refusal>(&priced)) return answer(*refusal);
    lines.push_back(std::get<PricedLine>(std::move(priced)));
  }

  // `value_or` covers just the absent discount; NaN from a malformed one passes through it and is
  // caught by the next line.
  auto discount = finite(body, "discountValue").value_or(0);
  if (!std::isfinite(discount) || discount < 0) return answer({400, "checkout_failed"});
  if (discount > 0 && !access::may(rc, "erp.pos.discount"))
    return answer({403, "discount_forbidden"});
  double tip = finite(body, "tip").value_or(0);
  if (!std::isfinite(tip)) return answer({400, "checkout_failed"});
  if (tip < 0) return answer({400, "tip_negative"});

  auto [tax_enabled, tax_rate] = tax_of(settings);
  std::vector<TillLine> till;
  for (const auto& l : lines) till.push_back({l.unit_price, l.qty});
  TillTotals totals = till_totals(till, discount, tax_enabled, tax_rate, tip);
  // A total left out becomes NaN and so a mismatch: the till has to say what it showed the
  // customer. The refusal reports it as 0, since JSON has no NaN.
  double expected = finite(body, "expectedTotal").value_or(std::nan(""));
  bool client_tax = body.value("taxEnabled", false) == true;
  double client_rate = finite(body, "taxRate").value_or(0);
  // The tax switch must agree even where the totals happen to match, and the rate too while tax is
  // on. The rates go through `to_cents`, so tiny floating-point differences pass.
  if (!std::isfinite(expected) || to_cents(expected) != totals.grand_total ||
      client_tax != tax_enabled || (tax_enabled && to_cents(client_rate) != to_cents(tax_rate)))
    return answer({409,
                   "totals_mismatch",
                   {{"serverTotal", to_amount(totals.grand_total)},
                    {"clientTotal", std::isfinite(expected) ? expected : 0},
                    {"lines", line_prices(lines)}}});

  // Sums are kept in whole cents, so the comparisons below are exact.
  long long paid = 0, cash = 0, other = 0;
  json tenders = json::array();
  for (const auto& t : tenders_in) {
    std::string method = t.is_object() ? text_field(t, "method") : "";
    if (method != "cash" && method != "card" && method != "ewallet")
      return answer({400, "checkout_failed"});
    auto amount = finite(t, "amount");
    if (!amount || !std::isfinite(*amount)) return answer({400, "checkout_failed"});
    if (*amount < 0) return answer({400, "tender_negative"});
    long long cents = to_cents(*amount);
    paid += cents;
    (method == "cash" ? cash : other) += cents;
    tenders.push_back({{"method", method}, {"amount", to_amount(cents)}});
  }
  if (paid < totals.grand_total) return answer({409, "insufficient_tender"});
  // Card and e-wallet together may not exceed the total, because change is given in cash.
  if (other > totals.grand_total) return answer({409, "non_cash_overpay"});
  // With a total of 1850 cents, 1000 by card and 1000 in cash, `paid` is 2000 and `change` 150,
  // taken from the cash.
  long long change = paid - totals.grand_total;
  if (change > cash) return answer({409, "change_unallocatable"});

  auto s = rc.store.schema();
  auto root = records::server_requester();
  std::string resume_id = text_field(body, "resumeSaleId");
  if (!resume_id.empty()) {
    auto held = records::find_record(rc.conn, sales, resume_id);
    if (!held) return answer({404, "sale_not_found"});
    // A held sale is completed in place and keeps its id, so it has to be still suspended;
    // otherwise a second checkout would overwrite the first.
    if (text_field(*held, "status") != "suspended") return answer({409, "already_completed"});
  }

  long long number = next_counter(*rc.write, rc.store, "sale_number");
  // The sale's id is known before it is written, so its stored answer goes in the same write.
  std::string sale_id = resume_id.empty() ? random_id() : resume_id;
  // Stored as the sale's `answer` and returned at the end, so a retry reads the same body as the
  // first attempt.
  json result = {{"saleId", sale_id},
                 {"saleNumber", number},
                 {"total", to_amount(totals.grand_total)},
                 {"amountPaid", to_amount(paid)},
                 {"change", to_amount(change)}};
  json fields = {{"status", "completed"},
                 {"client_key", client_key},
                 {"sale_number", number},
                 {"subtotal", to_amount(totals.subtotal)},
                 {"discount", to_amount(totals.discount)},
                 {"tax", to_amount(totals.tax)},
                 {"tip", to_amount(totals.grand_total - totals.total)},
                 {"total", to_amount(totals.grand_total)},
                 {"amount_paid", to_amount(paid)},
                 {"change", to_amount(change)},
                 {"tenders", tenders},
                 {"register_id", register_id},
                 {"cashier_id", text_field(rc.auth, "id")},
                 {"cashier_name", text_field(rc.auth, "name")},
                 {"request_digest", body_digest},
                 {"answer", result}};
  // Moved in: a list in the braces above would be copied whole.
  fields["items"] = sale_items(lines);
  if (resume_id.empty()) {
    fields["id"] = sale_id;
    records::create_record(*rc.write, rc.store, *s, sales, fields, root);
  } else {
    records::update_record(*rc.write, rc.store, *s, sales, resume_id, fields, root);
  }
  std::string label = "Retail sale #" + std::to_string(number);

  for (const auto& l : lines) {
    if (!l.tracks_stock) continue;
    // Stock counts the variant's own units, hence `qty` times `pack`. The cost passed is the
    // variant's average as read when the line was priced.
    write_movement(*rc.write, rc.store,
                   {l.variant_id, "sale", l.qty * l.pack, false, l.avg_cost, "sale", sale_id, label,
                    text_field(rc.auth, "id")});
  }

  // One register movement per tender; the cash one is what stays in the drawer.
  long long change_left = change;
  for (const auto& t : tenders) {
    long long cents = to_cents(t["amount"].get<double>());
    if (t["method"] == "cash") {
      // Change comes out of the cash tenders in the order sent, until none is left. With a total
      // of 500 and two cash tenders of 1000, `change` is 1500: the first gives back 1000 and the
      // second 500, leaving 0 and 500. The movements so add up to the sale's total.
      long long back = std::min(change_left, cents);
      cents -= back;
      change_left -= back;
    }
    // A tender of zero, or one handed back whole as change, leaves no register movement, though it
    // stays listed in the sale's `tenders`.
    if (cents <= 0) continue;
    std::string author = text_field(rc.auth, "name");
    records::create_record(*rc.write, rc.store, *s, collection(rc.store, "cash_transactions"),
                           {{"register_id", register_id},
                            {"type", "encaissement"},
                            {"operation_type", "sale"},
                            {"amount", to_amount(cents)},
                            {"payment_method", t["method"]},
                            {"description", label},
                            {"category", "SALE"},
                            {"related_invoice_ref", sale_id},
                            {"created_by", author.empty() ? "System" : author},
                            {"is_system_generated", true}},
                           root);
  }

  return Response::json(200, result);
}

// Whether a checkout's first attempt landed, asked by its key after its answer was lost: the
// page shows that sale instead of ringing it up again.
Response checkout_landed(RouteContext& rc) {
  // Looks up by the key alone, without comparing the body's digest, and writes nothing.
  if (!rc.body.is_object()) return answer({400, "missing_client_key"});
  if (!access::may(rc, "erp.pos.sell")) return answer({403, "forbidden"});
  std::string client_key = text_field(rc.body, "clientKey");
  if (client_key.empty()) return answer({400, "missing_client_key"});
  auto st = rc.conn.prepare("SELECT id FROM erp_sales WHERE client_key = ?");
  st.bind(1, client_key);
  if (st.step()) {
    auto sale = records::find_record(rc.conn, collection(rc.store, "erp_sales"), st.text(0));
    if (sale && text_field(*sale, "status") == "completed")
      return Response::json(200,
                            {{"landed", true}, {"sale", sale->value("answer", json::object())}});
  }
  // Also the answer when the key belongs to a sale that isn't completed.
  return Response::json(200, {{"landed", false}});
}

}  // namespace

// checkout dereferences `rc.write`, so it has to be registered in write mode; the lookup just
// reads.
void add_checkout_routes(api::Routes& routes) {
  routes.add("POST", "/api/erp/checkout", api::TxMode::Write, checkout);
  routes.add("POST", "/api/erp/checkout/landed", api::TxMode::Read, checkout_landed);
}

}  // namespace qz::erp
