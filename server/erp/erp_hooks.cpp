/*
 * Registers the write rules of the retail collections and holds the two writes other retail code
 * shares, the counter step and the ledger row. A before hook fills in or refuses fields of the
 * pending record, and most of these checks let a superuser's write through. Stock takes one path:
 * a row created in the ledger runs its after hook, which updates the variant in the same write,
 * queues the change event for after the commit and then runs the variant's own after hooks. Delete
 * hooks refuse while other rows still refer to the record.
 */
#include <boost/algorithm/string/trim.hpp>
#include <cctype>
#include <set>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"
#include "server/records/server_writes.h"

namespace qz::erp {

using api::number_field;
using api::text_field;
using nlohmann::json;

// The first call for a key creates its row at 1 and returns 1. Later calls let the records layer
// add 1 through "value+" and return the figure from the updated record, so a stored 41 gives 42.
long long next_counter(db::WriteContext& ctx, const db::Store& store, const std::string& key) {
  const auto& counters = collection(store, "erp_counters");
  auto s = store.schema();
  auto root = records::server_requester();
  auto st = ctx.conn.prepare("SELECT id FROM erp_counters WHERE key = ?");
  st.bind(1, key);
  if (!st.step()) {
    records::create_record(ctx, store, *s, counters, {{"key", key}, {"value", 1}}, root);
    return 1;
  }
  std::string id = st.text(0);
  json after = records::update_record(ctx, store, *s, counters, id, {{"value+", 1}}, root).record;
  return static_cast<long long>(number_field(after, "value"));
}

std::string trimmed(std::string_view text) {
  return boost::algorithm::trim_copy(std::string(text));
}

// Creating the row is what moves the stock, through apply_movement, so callers must not change the
// variant as well. A quantity of 0 or less would leave the variant as it was. The write runs as
// the server, and the result is the stored row.
json write_movement(db::WriteContext& ctx, const db::Store& store, const Movement& m) {
  auto s = store.schema();
  return records::create_record(ctx, store, *s, collection(store, "erp_stock_movements"),
                                {{"variant_id", m.variant_id},
                                 {"type", m.type},
                                 {"qty", m.qty},
                                 {"direction", m.in ? "in" : "out"},
                                 {"unit_cost", m.unit_cost},
                                 {"value", api::cents(m.qty * m.unit_cost)},
                                 {"ref_type", m.ref_type},
                                 {"ref_id", m.ref_id},
                                 {"note", m.note},
                                 {"user_id", m.user_id}},
                                records::server_requester())
      .record;
}

namespace {

bool holds(db::HookContext& hc, const char* right) {
  return hc.superuser() || access::holds(hc.ctx.conn, hc.auth, right);
}

// The code is sent as both "error" and "code", and again under the refused field's own name, so a
// form can show the message beside that field.
ApiError read_only(const char* field, const char* code, const char* message) {
  json data = {{"error", code}, {"code", code}};
  data[field] = field_error(code, message);
  return ApiError(400, message, data);
}

bool archived(const std::string& status) {
  return status == "archived" || status == "discontinued";
}

bool exists(db::Connection& conn, const std::string& sql, const std::string& value) {
  auto st = conn.prepare(sql);
  st.bind(1, value);
  return st.step();
}

// Product edits: a change into or out of the archive needs the delete right, anything else the
// edit right, and an archived product takes no edit but its way out.
void check_product_update(db::HookContext& hc) {
  // The stages below run in order: the item number, then a change of status, then any other field.
  // Each refusal throws, so reaching the end means the edit may go on.
  if (hc.superuser()) return;
  if (hc.record.value("item_number", json()) != hc.current.value("item_number", json()))
    throw read_only("item_number", "item_number_read_only",
                    "The item number is given by the server.");
  std::string before = text_field(hc.current, "status");
  std::string after = text_field(hc.record, "status");
  bool other_change = false;
  for (const auto& [key, value] : hc.record.items()) {
    // Status is judged on its own below, and the two stamps are not counted as an edit.
    if (key == "status" || key == "updated" || key == "created") continue;
    // A field the current record lacks compares as null, so sending null for it is no change.
    if (hc.current.value(key, json()) != value) other_change = true;
  }
  // Applies if either side is archived: active to archived, archived to active, and also archived
  // to discontinued.
  if (before != after && (archived(before) || archived(after)) && !holds(hc, "erp.products.delete"))
    throw coded_error(403, "forbidden", "Archiving a product needs the right erp.products.delete.");
  if (before != after && !archived(before) && !archived(after) && !holds(hc, "erp.products.edit"))
    throw coded_error(403, "forbidden", "This needs the right erp.products.edit.");
  // A write that changes nothing but the status has passed its check above and ends here.
  if (!other_change) return;
  // Leaving the archive and editing other fields in one write gets past this line, but then needs
  // the edit right below on top of the delete right above.
  if (archived(before) && archived(after))
    throw coded_error(400, "product_read_only", "An archived product cannot be edited.");
  if (!holds(hc, "erp.products.edit"))
    throw coded_error(403, "forbidden", "This needs the right erp.products.edit.");
}

// Goes by length and digits alone, and the check digit is not verified. Thirteen digits give
// EAN13, while the same length with one letter gives CODE128, as do an empty code and digits of
// any other length.
std::string barcode_type_of(const std::string& code) {
  bool digits = !code.empty();
  for (char c : code) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits && code.size() == 13) return "EAN13";
  if (digits && code.size() == 12) return "UPCA";
  if (digits && code.size() == 8) return "EAN8";
  return "CODE128";
}

void normalise_barcode(db::HookContext& hc) {
  std::string code = trimmed(text_field(hc.record, "barcode"));
  if (code.empty())
    throw bad_request("Failed to save the record.",
                      {{"barcode", field_error("validation_required", "Missing required value.")}});
  hc.record["barcode"] = code;
  // A member's type is derived again on every write, so it follows a changed code. A type given by
  // a superuser is kept.
  if (!hc.superuser() || text_field(hc.record, "barcode_type").empty())
    hc.record["barcode_type"] = barcode_type_of(code);
  double pack = number_field(hc.record, "pack_qty");
  // Written as "not above 0" so that zero, negative and NaN quantities all become a pack of one.
  if (!(pack > 0)) hc.record["pack_qty"] = 1;
}

// A number as the variant's row reads it back.
json stored_number(const schema::Collection& variants, const char* name, double value) {
  // A name the schema doesn't have falls back to the plain number.
  const schema::Field* f = variants.field(name);
  return f ? records::stored_as_read(*f, value) : json(value);
}

// The ledger moves the variant: stock by the row's quantity, and an "in" at a known cost makes
// the average cost the weighted average of what was there and what came in. Written as one
// UPDATE of the two figures and the stamp: the server's own change needs none of the checks of
// a member's edit (the variant's before hooks guard only those), while its event and its after
// hooks (the catalogue row) see the same update the records layer would make.
void apply_movement(db::HookContext& hc) {
  double qty = number_field(hc.record, "qty");
  // A row without a positive quantity stays in the ledger but moves nothing. This also keeps the
  // divisor of the average above 0.
  if (!(qty > 0)) return;
  bool in = text_field(hc.record, "direction") == "in";
  std::string variant_id = text_field(hc.record, "variant_id");
  const auto& variants = collection(*hc.store, "erp_variants");
  auto current = records::find_record(hc.ctx.conn, variants, variant_id);
  if (!current) return;
  double stock = number_field(*current, "stock");
  double avg = number_field(*current, "avg_cost");
  double unit_cost = number_field(hc.record, "unit_cost");
  // With 4 held at 10 and 2 coming in at 16, the average becomes (4 * 10 + 2 * 16) / 6 = 12. An
  // "out", or an "in" without a cost, leaves the average alone.
  if (in && unit_cost > 0) {
    // Stock below zero carries no weight: at -1, an "in" of 3 at 2.5 gives an average of 2.5,
    // while the stock itself still goes to 2.
    double held = stock > 0 ? stock : 0;
    avg = (held * avg + qty * unit_cost) / (held + qty);
  }
  stock = in ? stock + qty : stock - qty;
  std::string updated = records::next_updated(text_field(*current, "updated"));
  hc.ctx.conn.run("UPDATE erp_variants SET stock = ?, avg_cost = ?, updated = ? WHERE id = ?",
                  {stock, avg, updated, variant_id});
  // Built from the row as it was plus the three written columns, so a column added to the UPDATE
  // must be set here too, or the event and the after hooks would show its old value.
  json stored = *current;
  stored["stock"] = stored_number(variants, "stock", stock);
  stored["avg_cost"] = stored_number(variants, "avg_cost", avg);
  stored["updated"] = updated;
  // Listeners hear of the change once it is committed. The lambda owns its copy of the row, since
  // it runs after this function has returned.
  hc.ctx.after_commit([store = hc.store, stored]() mutable {
    store->publish({"update", "erp_variants", std::move(stored)});
  });
  const json& root = records::server_requester().auth;
  // The hooks get the new row as the record, the row before as current, and the server as the
  // caller, whoever wrote the movement.
  db::HookContext after{hc.ctx, variants.name, stored, *current, root, nullptr, hc.store};
  hc.store->hooks().run(db::HookEvent::AfterUpdate, after);
}

// The statement must take the record's id as its one parameter. A single matching row is enough to
// refuse, and `by` names the collection that still refers to the record.
void refuse_in_use(db::HookContext& hc, const char* sql, const char* by) {
  if (exists(hc.ctx.conn, sql, text_field(hc.record, "id")))
    records::refuse_referenced_delete({by});
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  add_catalog_row_hooks(hooks);

  hooks.on("erp_products", HookEvent::BeforeCreate, [](db::HookContext& hc) {
    // A member's own number is replaced by the next counter value. A superuser may bring one, and
    // the counter is then not touched.
    if (!hc.superuser() || text_field(hc.record, "item_number").empty())
      hc.record["item_number"] = std::to_string(next_counter(hc.ctx, *hc.store, "item_number"));
    if (text_field(hc.record, "type").empty()) hc.record["type"] = "stock";
    if (text_field(hc.record, "status").empty()) hc.record["status"] = "active";
  });
  hooks.on("erp_products", HookEvent::BeforeUpdate, check_product_update);

  hooks.on("erp_variants", HookEvent::BeforeCreate, [](db::HookContext& hc) {
    if (!hc.superuser()) {
      // A non-zero figure is refused rather than dropped, so the member learns that it was not
      // taken. The zeros below also cover a record that left the fields out.
      if (number_field(hc.record, "stock") != 0 || number_field(hc.record, "avg_cost") != 0)
        throw read_only("stock", "stock_read_only", "Stock moves only with stock movements.");
      hc.record["stock"] = 0;
      hc.record["avg_cost"] = 0;
    }
    if (text_field(hc.record, "status").empty()) hc.record["status"] = "active";
    if (text_field(hc.record, "unit").empty()) hc.record["unit"] = "pcs";
  });
  hooks.on("erp_variants", HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    // Lets the server set stock directly, as the rollover does when it clears the quantities.
    if (hc.superuser()) return;
    for (const char* field : {"stock", "avg_cost"})
      if (number_field(hc.record, field) != number_field(hc.current, field))
        throw read_only(field, "stock_read_only", "Stock moves only with stock movements.");
  });
  // A variant that was sold or moved keeps its history.
  hooks.on("erp_variants", HookEvent::BeforeDelete, [](db::HookContext& hc) {
    refuse_in_use(hc, "SELECT 1 FROM erp_stock_movements WHERE variant_id = ? LIMIT 1",
                  "erp_stock_movements");
    // Sales keep their lines as text in `items`, so the id is searched with its quotes: "abc" then
    // doesn't match inside "abcd".
    std::string quoted = "\"" + text_field(hc.record, "id") + "\"";
    if (exists(hc.ctx.conn, "SELECT 1 FROM erp_sales WHERE instr(items, ?) > 0 LIMIT 1", quoted))
      records::refuse_referenced_delete({"erp_sales"});
  });

  hooks.on("erp_barcodes", HookEvent::BeforeCreate, normalise_barcode);
  hooks.on("erp_barcodes", HookEvent::BeforeUpdate, normalise_barcode);

  hooks.on("erp_categories", HookEvent::BeforeDelete, [](db::HookContext& hc) {
    refuse_in_use(hc, "SELECT 1 FROM erp_products WHERE category_id = ? LIMIT 1", "erp_products");
  });
  hooks.on("erp_brands", HookEvent::BeforeDelete, [](db::HookContext& hc) {
    refuse_in_use(hc, "SELECT 1 FROM erp_products WHERE brand_id = ? LIMIT 1", "erp_products");
  });

  hooks.on("erp_stock_movements", HookEvent::BeforeCreate, [](db::HookContext& hc) {
    // Worked out again for every caller, so a value sent with the row never stands: 3 units at 2.5
    // store 7.5.
    hc.record["value"] =
        api::cents(number_field(hc.record, "qty") * number_field(hc.record, "unit_cost"));
    // A member's row carries that member's id whatever was sent. The server's rows keep the user
    // named in the Movement.
    if (!hc.superuser()) hc.record["user_id"] = text_field(hc.auth, "id");
  });
  hooks.on("erp_stock_movements", HookEvent::AfterCreate, apply_movement);

  hooks.on("erp_user_prefs", HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    if (!hc.superuser() && text_field(hc.record, "user_id") != text_field(hc.current, "user_id"))
      throw read_only("user_id", "forbidden", "Preferences stay with their member.");
  });

  // Pages park baskets; only the checkout completes a sale, numbers it and sets its figures.
  hooks.on("erp_sales", HookEvent::BeforeCreate, [](db::HookContext& hc) {
    if (hc.superuser()) return;
    // Cashier, number and print count overwrite whatever the page sent, and the sale number stays
    // null on a member's sale.
    hc.record["cashier_id"] = text_field(hc.auth, "id");
    hc.record["cashier_name"] = text_field(hc.auth, "name");
    hc.record["sale_number"] = nullptr;
    hc.record["print_count"] = 0;
  });
  hooks.on("erp_sales", HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    if (hc.superuser()) return;
    // Compares field by field, so a page may send the whole sale back as long as nothing but the
    // print count differs.
    for (const auto& [key, value] : hc.record.items()) {
      if (key == "print_count" || key == "updated") continue;
      if (hc.current.value(key, json()) != value)
        throw read_only(key.c_str(), "sale_read_only", "Only the print count of a sale changes.");
    }
  });
}

}  // namespace qz::erp
