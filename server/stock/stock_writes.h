// What the stock hooks and routes share: reading numbers as the pages send them, the domain's
// collections, and the writes every route makes the same way (a movement, a supplier payment).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/api/routes.h"
#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::stock {

using nlohmann::json;
// The route context, its answers and the field readers every stock route and hook speaks in.
using api::body_text;
using api::RouteContext;
using api::text_field;
using http::Response;

inline constexpr double kEpsilon = 0.000000001;

// A number, or a text that reads as one; anything else reads 0.
double number(const json& record, const char* key);
// A finite number (or numeric text); nullopt otherwise.
std::optional<double> maybe_number(const json& value);
double round_cents(double amount);

using records::collection;
std::optional<json> find(db::Connection& conn, const db::Store& store, const char* name,
                         const std::string& id);
// An ingredient's average cost, none when there is no such ingredient: one column, for the
// movement hooks that run once per line.
std::optional<double> ingredient_cost(db::Connection& conn, const std::string& id);

// A superuser, or a member holding the right; else 403 `forbidden`.
void require(api::RouteContext& rc, const char* right);

// The signed-in member's id; empty for a superuser or nobody.
std::string member_id(const json& auth);
// Now as ISO 8601 UTC text with milliseconds, as the pages write dates.
std::string iso_now();

struct Movement {
  std::string ingredient_id, type, direction, ref_type, ref_id, reason, note, user_id;
  double qty = 0;
  std::optional<double> unit_cost;  // sent when given; the value follows it
};
inline Movement movement(std::string ingredient_id, std::string type, std::string direction,
                         double qty) {
  Movement m;
  m.ingredient_id = std::move(ingredient_id);
  m.type = std::move(type);
  m.direction = std::move(direction);
  m.qty = qty;
  return m;
}
// Writes one movement as the server; its hooks move the ingredient.
json write_movement(db::WriteContext& ctx, const db::Store& store, const Movement& m);

// What a stored movement does to its ingredient, in the movement's transaction: the stock by SQL
// increment, the weighted average cost and the last purchase of a priced receive; the changed
// ingredient is published after the commit. The ledger's hook runs it for every movement.
void move_ingredient(db::WriteContext& ctx, const db::Store& store, const json& movement);

// Many movements the server builds in one write (a sale's consumption, a receipt's lines), each
// inserted straight into the table by one statement rather than through the records layer: the
// values are the server's own and their ingredients known, so its checks hold already; what the
// ledger's hooks do (the ingredient moved, the events published) is done here, in the same order.
// Their ids sort by time, so the rows of one write share the end of the id index.
class MovementWriter {
 public:
  MovementWriter(db::WriteContext& ctx, const db::Store& store);
  void write(const Movement& m);

 private:
  db::WriteContext& ctx_;
  const db::Store& store_;
  schema::SchemaPtr schema_;
  const schema::Collection& movements_;
  json blank_;  // every other field as a create stores it, taken from the first movement
  std::string insert_, now_;
};

struct Allocation {
  std::string receipt_id;
  double amount = 0;
};
struct Payment {
  std::string supplier_id, type = "payment", method = "cash", register_id, reference, note, date,
                           user_id;
  double amount = 0;
  std::vector<Allocation> allocations;
};
// The payment row, its allocations and, for a paid "payment" out of a register, its cash-out row,
// all in the caller's transaction. Checks the register and allocations first.
json record_payment(db::WriteContext& ctx, const db::Store& store, const Payment& p);

// Lowers or deletes the newest allocations of a receipt's active payments until they sum to at
// most `total`; the money taken off stays in its payments as credit on account.
void trim_allocations(db::WriteContext& ctx, const db::Store& store, const std::string& receipt_id,
                      double total);

// A receipt line as the routes take it; `read_lines` refuses an unknown ingredient, a quantity
// of 0 or less and a negative cost, so that nothing of a bad receipt is written.
struct Line {
  std::string ingredient_id;
  double qty = 0;
  double unit_cost = 0;
};
std::vector<Line> read_lines(db::Connection& conn, const db::Store& store, const json& items);
json lines_json(const std::vector<Line>& lines);
double lines_total(const std::vector<Line>& lines);
// 409 `reference_in_use` when another receipt holds this non-empty reference.
void check_reference_free(db::Connection& conn, const std::string& reference,
                          const std::string& except_id = "");

// A 409 `stock_changed` naming the stocks held now.
[[noreturn]] void stock_changed(const json& stocks);

}  // namespace qz::stock
