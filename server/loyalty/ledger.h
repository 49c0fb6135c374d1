// Point movements: each writes one `loyalty_transactions` row and moves the customer's fields in
// the same transaction.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/db/store.h"
#include "server/db/writer.h"

namespace qz::loyalty {

struct Entry {
  std::string customer_id;
  std::string order_id;
  std::string type;  // earn, redeem, expire, adjust, reverse_earn, reverse_redeem
  long long points = 0;  // signed: what the balance moves by
  double value = 0;
  std::string reason;
  std::string user_name;
  std::string order_source;
  std::string source_type = "order";
};

// The one settings row (an empty object when none).
nlohmann::json settings_row(db::Connection& conn, const db::Store& store);
std::optional<nlohmann::json> customer(db::Connection& conn, const db::Store& store,
                                       const std::string& id);
long long points_of(const nlohmann::json& customer);
// Held for other orders than `except_order` and not lapsed.
long long held_points(db::Connection& conn, const std::string& customer_id,
                      const std::string& except_order);

// Writes the row and moves the customer's balance and lifetime totals.
void record(db::WriteContext& ctx, const db::Store& store, const Entry& entry);
// Recomputes the five loyalty fields of the customer from its rows; answers them.
nlohmann::json rebuild(db::WriteContext& ctx, const db::Store& store,
                       const std::string& customer_id);

}  // namespace qz::loyalty
