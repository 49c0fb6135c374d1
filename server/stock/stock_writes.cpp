/*
 * Carries the checks and writes the stock routes share. Request items pass through read_lines,
 * which throws on bad input, and the resulting lines feed lines_json and lines_total for the
 * receipt as well as the movements. Stock moves through write_movement for a single entry or a
 * MovementWriter for a run of them. record_payment puts money on receipts and trim_allocations
 * takes it off again when a receipt shrinks. The writing functions work in the caller's write
 * context and report a refusal by throwing, so a caller must let the error end its transaction.
 */
#include "server/stock/stock_writes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "server/access/permissions.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/ids.h"

namespace qz::stock {

// Reads a number, or text that is a number from start to end: "2.5" gives 2.5, while "2.5kg" and
// empty text give nothing. Callers can so tell a bad value from a real 0.
std::optional<double> maybe_number(const json& value) {
  double n = 0;
  if (value.is_number()) {
    n = value.get<double>();
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    n = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // strtod also accepts "inf" and "nan", which would slip into sums and comparisons, so they are
  // dropped here.
  if (!std::isfinite(n)) return std::nullopt;
  return n;
}

// The forgiving form, for data already stored: a missing key, a value that is no number or a
// record that is no object reads as 0. Input that must be refused goes through maybe_number
// instead.
double number(const json& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  return it == record.end() ? 0 : maybe_number(*it).value_or(0);
}

// Halves round away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double round_cents(double amount) { return std::round(amount * 100) / 100; }

// An empty id finds nothing and runs no query, so `!find(...)` refuses a missing id and an unknown
// one alike. Where an id is optional, the caller tests for empty first.
std::optional<json> find(db::Connection& conn, const db::Store& store, const char* name,
                         const std::string& id) {
  if (id.empty()) return std::nullopt;
  return records::find_record(conn, collection(store, name), id);
}

// No value means there is no such ingredient, which differs from an ingredient that costs 0.
std::optional<double> ingredient_cost(db::Connection& conn, const std::string& id) {
  if (id.empty()) return std::nullopt;
  auto st = conn.prepare("SELECT cost FROM ingredients WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return st.real(0);
}

// Returns only if the right is held and throws a 403 otherwise, so it has to run before a handler
// reads or writes on the caller's behalf.
void require(api::RouteContext& rc, const char* right) {
  if (!access::may(rc, right))
    throw coded_error(403, "forbidden", std::string("This needs the right ") + right + ".");
}

// Empty when the caller is not a member; record_payment then signs its cash row as "system".
std::string member_id(const json& auth) {
  return access::is_member(auth) ? api::text_field(auth, "id") : "";
}

std::string iso_now() { return now_iso(); }

namespace {

json movement_fields(const Movement& m) {
  json fields = {{"ingredient_id", m.ingredient_id},
                 {"type", m.type},
                 {"direction", m.direction},
                 {"qty", m.qty},
                 {"ref_type", m.ref_type},
                 {"ref_id", m.ref_id},
                 {"reason", m.reason},
                 {"note", m.note},
                 {"user_id", m.user_id}};
  // Without a unit cost both keys stay absent, which is not the same as a cost of 0. With one, 2.5
  // at 1.20 gives a value of 3.00.
  if (m.unit_cost) {
    fields["unit_cost"] = *m.unit_cost;
    fields["value"] = round_cents(m.qty * *m.unit_cost);
  }
  return fields;
}

}  // namespace

// Looks up the schema and goes through create_record on each call, which suits single entries.
// MovementWriter below builds its insert once for many.
json write_movement(db::WriteContext& ctx, const db::Store& store, const Movement& m) {
  auto s = store.schema();
  return records::create_record(ctx, store, *s, collection(store, "stock_movements"),
                                movement_fields(m), records::server_requester())
      .record;
}

// The columns follow the order of `movements_.fields`, and write() binds by walking the same list,
// so the two loops must stay in step. `now_` is taken once, so all rows of one writer carry the
// same time.
MovementWriter::MovementWriter(db::WriteContext& ctx, const db::Store& store)
    : ctx_(ctx),
      store_(store),
      schema_(store.schema()),
      movements_(collection(store, "stock_movements")),
      now_(now_datetime()) {
  std::string columns, marks;
  for (const auto& f : movements_.fields) {
    columns += (columns.empty() ? "" : ", ") + db::quote_identifier(f.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  insert_ = "INSERT INTO " + db::quote_identifier(movements_.name) + " (" + columns + ") VALUES (" +
            marks + ")";
}

void MovementWriter::write(const Movement& m) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with 0 and
  // negatives. The direction carries the sign, not the quantity.
  if (!(m.qty > 0))
    throw coded_error(400, "invalid_quantity", "The quantity must be above 0.", "qty");
  json fields = movement_fields(m);
  if (blank_.is_null())
    blank_ = records::prepare_values(*schema_, movements_, fields, nullptr, true);
  // Each column binds the movement's own value, else the blank one; the published record is
  // made from the same values as reading the row back would answer them.
  const json id = time_ordered_id(), now = now_, none;
  // Shared ownership keeps the record alive after write() returns, until the commit callback
  // publishes it. `stored` is a reference into it, so the values filled in below are the ones
  // published.
  auto change = std::make_shared<db::RecordChange>(
      db::RecordChange{"create", movements_.name, json::object()});
  json& stored = change->record;
  {
    auto insert = ctx_.conn.prepare(insert_);
    int i = 1;
    for (const auto& f : movements_.fields) {
      const json* value = &none;
      // The id and the autodate fields come from here, ahead of anything in `fields`. A column
      // found in neither `fields` nor `blank_` binds null.
      if (f.name == "id")
        value = &id;
      else if (f.type == "autodate")
        value = &now;
      else if (auto given = fields.find(f.name); given != fields.end())
        value = &*given;
      else if (auto blank = blank_.find(f.name); blank != blank_.end())
        value = &*blank;
      db::Value bound = records::stored_value(f, *value);
      stored[f.name] = records::stored_as_read(f, bound);
      insert.bind(i++, bound);
    }
    insert.step();
  }
  stored["collectionId"] = movements_.id;
  stored["collectionName"] = movements_.name;
  // Publishing waits for the commit, so listeners never hear of a movement that was rolled back.
  // The callback holds the store by reference, so the store must outlive the transaction.
  ctx_.after_commit([&store = store_, change] { store.publish(*change); });
  // This path inserts the row itself, so it also has to apply the movement to its ingredient, in
  // the same write context as the insert.
  move_ingredient(ctx_, store_, stored);
}

namespace {

// A receipt's value less what the payments not cancelled have put on it.
double receipt_open_amount(db::Connection& conn, const json& receipt) {
  auto st = conn.prepare(
      "SELECT COALESCE(SUM(a.amount), 0) FROM supplier_payment_allocations a JOIN "
      "supplier_payments p ON p.id = a.payment_id WHERE a.receipt_id = ? AND p.status != "
      "'cancelled'");
  st.bind(1, api::text_field(receipt, "id"));
  // An aggregate without GROUP BY returns exactly one row, so the step needs no test; COALESCE
  // makes the sum 0 when nothing is allocated.
  st.step();
  double total =
      receipt.value("total_value", json(0)).is_number() ? receipt["total_value"].get<double>() : 0;
  return total - st.real(0);
}

}  // namespace

// Checks the register and all allocations before the first row is written, then creates the
// payment, its allocations and, for a register, the cash row. The allocations may add up to less
// than the amount; the rest stays on the payment unallocated.
json record_payment(db::WriteContext& ctx, const db::Store& store, const Payment& p) {
  if (!p.register_id.empty() && !find(ctx.conn, store, "cash_registers", p.register_id))
    throw coded_error(400, "unknown_register", "No such cash register.", "registerId");
  double allocated = 0;
  // What this payment puts on each receipt, against what the receipt still owes as this write
  // reads it, so two terminals paying one receipt never pay it twice.
  std::map<std::string, double> on_receipt;
  for (const auto& a : p.allocations) {
    auto receipt = find(ctx.conn, store, "stock_receipts", a.receipt_id);
    if (!receipt || api::text_field(*receipt, "supplier_id") != p.supplier_id ||
        api::text_field(*receipt, "status") == "cancelled")
      throw coded_error(400, "invalid_allocation",
                        "An allocation names no active receipt of this supplier.", "allocations");
    allocated += a.amount;
    // Summed per receipt because one payment may name a receipt twice. With 50 still owed, two
    // allocations of 30 each fit alone, but the second brings the sum to 60 and is refused.
    double& put = on_receipt[a.receipt_id];
    put += a.amount;
    // Nothing of this payment is stored yet, so the open amount does not include it. kEpsilon lets
    // an allocation of exactly what is owed pass despite rounding noise.
    if (put > receipt_open_amount(ctx.conn, *receipt) + kEpsilon)
      throw coded_error(409, "allocation_exceeds_receipt",
                        "An allocation is more than the receipt still owes.", "allocations");
  }
  if (allocated > p.amount + kEpsilon)
    throw coded_error(400, "allocation_exceeds", "The allocations exceed the amount paid.",
                      "allocations");

  auto s = store.schema();
  const auto root = records::server_requester();
  json payment = records::create_record(ctx, store, *s, collection(store, "supplier_payments"),
                                        {{"supplier_id", p.supplier_id},
                                         {"amount", round_cents(p.amount)},
                                         {"type", p.type},
                                         {"method", p.method},
                                         {"register_id", p.register_id},
                                         {"reference", p.reference},
                                         {"note", p.note},
                                         {"date", p.date.empty() ? iso_now() : p.date},
                                         {"user_id", p.user_id},
                                         {"status", "active"}},
                                        root)
                     .record;
  std::string payment_id = api::text_field(payment, "id");
  std::string receipts;
  for (const auto& a : p.allocations) {
    // An allocation of 0 passes the checks above but gets no row and is not listed on the cash
    // row.
    if (a.receipt_id.empty() || a.amount <= kEpsilon) continue;
    records::create_record(ctx, store, *s, collection(store, "supplier_payment_allocations"),
                           {{"payment_id", payment_id},
                            {"receipt_id", a.receipt_id},
                            {"amount", round_cents(a.amount)}},
                           root);
    receipts += (receipts.empty() ? "" : ",") + a.receipt_id;
  }
  // A payment of another type, or one without a register, leaves no cash row. The row points back
  // by the payment's id and the comma-joined ids of the receipts paid.
  if (p.type == "payment" && !p.register_id.empty() && p.amount > 0)
    records::create_record(ctx, store, *s, collection(store, "cash_transactions"),
                           {{"register_id", p.register_id},
                            {"type", "decaissement"},
                            {"operation_type", "payment"},
                            {"amount", round_cents(p.amount)},
                            {"description", p.note.empty() ? "Supplier payment" : p.note},
                            {"category", "supplier_payment"},
                            {"related_payment_id", payment_id},
                            {"related_invoice_ref", receipts},
                            {"notes", receipts},
                            {"payment_method", p.method},
                            {"created_by", p.user_id.empty() ? "system" : p.user_id},
                            {"is_system_generated", false}},
                           root);
  return payment;
}

// Cuts a receipt's allocations, newest first, until they fit `total`. Take 30, then a later 50,
// and a new total of 60: the excess is 20, so the 50 becomes 30 and the older 30 stays. With a
// total of 20 the 50 is deleted, and the 30 left is cut to 20. The payments' own amounts do not
// change, so what is cut becomes unallocated.
void trim_allocations(db::WriteContext& ctx, const db::Store& store, const std::string& receipt_id,
                      double total) {
  struct Counted {
    std::string id, created;
    double amount;
  };
  std::vector<Counted> counted;
  auto st = ctx.conn.prepare(
      "SELECT a.id, a.created, a.amount FROM supplier_payment_allocations a "
      "JOIN supplier_payments p ON p.id = a.payment_id "
      "WHERE a.receipt_id = ? AND p.status != 'cancelled'");
  st.bind(1, receipt_id);
  double sum = 0;
  while (st.step()) {
    counted.push_back({st.text(0), st.text(1), st.real(2)});
    sum += st.real(2);
  }
  if (sum <= total + kEpsilon) return;
  // The id settles ties between allocations created at the same moment, so the order does not
  // depend on how the rows came back.
  std::sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) {
    return a.created != b.created ? a.created > b.created : a.id > b.id;
  });
  auto s = store.schema();
  const auto root = records::server_requester();
  const auto& allocations = collection(store, "supplier_payment_allocations");
  for (const auto& a : counted) {
    if (sum <= total + kEpsilon) break;
    double excess = sum - total;
    // The tolerance makes an allocation that equals the excess but for rounding go as a whole,
    // where a cut would leave a row of about 0.
    if (a.amount <= excess + kEpsilon) {
      records::delete_record(ctx, store, *s, allocations, a.id, root);
      sum -= a.amount;
    } else {
      records::update_record(ctx, store, *s, allocations, a.id,
                             {{"amount", round_cents(a.amount - excess)}}, root);
      // After a partial cut the sum equals the total, so the next pass leaves the loop.
      sum -= excess;
    }
  }
}

// Throws at the first bad item, so a caller gets all the lines or none. Order and repeats are
// kept: an ingredient on two lines stays two lines. An empty list is returned as it is, and
// `receive` refuses it itself.
std::vector<Line> read_lines(db::Connection& conn, const db::Store& store, const json& items) {
  if (!items.is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "items");
  std::vector<Line> lines;
  for (const auto& item : items) {
    if (!item.is_object())
      throw coded_error(400, "invalid_request", "Each line is an object.", "items");
    Line line{api::text_field(item, "ingredientId"), 0, 0};
    if (!find(conn, store, "ingredients", line.ingredient_id))
      throw coded_error(400, "unknown_ingredient", "A line names no known ingredient.", "items");
    auto qty = maybe_number(item.value("qty", json()));
    if (!qty || *qty <= 0)
      throw coded_error(400, "invalid_quantity", "Every quantity must be above 0.", "items");
    line.qty = *qty;
    json cost = item.value("unitCost", json());
    // A cost that is missing or null counts as 0, but one that is present must be a number: empty
    // text is refused, not read as 0.
    auto unit_cost = cost.is_null() ? std::optional<double>(0) : maybe_number(cost);
    if (!unit_cost || *unit_cost < 0)
      throw coded_error(400, "invalid_cost", "A unit cost must be a number of at least 0.",
                        "items");
    line.unit_cost = *unit_cost;
    lines.push_back(line);
  }
  return lines;
}

// stored_lines in the receipt routes reads these same three keys back, so the names must match
// there.
json lines_json(const std::vector<Line>& lines) {
  json out = json::array();
  for (const auto& l : lines)
    out.push_back({{"ingredientId", l.ingredient_id}, {"qty", l.qty}, {"unitCost", l.unit_cost}});
  return out;
}

// Rounds once, after the sum: three lines worth 0.004 each make 0.012 and give 0.01, where
// rounding each line would give 0.
double lines_total(const std::vector<Line>& lines) {
  double total = 0;
  for (const auto& l : lines) total += l.qty * l.unit_cost;
  return round_cents(total);
}

// An empty reference is allowed on any number of receipts. `except_id` leaves out the receipt
// being edited. Cancelled receipts are searched too, so their numbers stay taken.
void check_reference_free(db::Connection& conn, const std::string& reference,
                          const std::string& except_id) {
  if (reference.empty()) return;
  auto st = conn.prepare("SELECT 1 FROM stock_receipts WHERE reference = ? AND id != ? LIMIT 1");
  st.bind(1, reference);
  st.bind(2, except_id);
  if (st.step())
    throw coded_error(409, "reference_in_use", "That receipt number is already used.", "reference");
}

// Never returns: it throws the 409 with `stocks` in its data, so the terminal can show the stock
// held now without asking again.
void stock_changed(const json& stocks) {
  json data = {{"error", "stock_changed"}, {"code", "stock_changed"}, {"stocks", stocks}};
  ApiError e(409, "The stock changed on another terminal.", data);
  throw e;
}

}  // namespace qz::stock
