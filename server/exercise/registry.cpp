#include "server/exercise/registry.h"

namespace qz::exercise {

void Registry::reset(std::string collection) { resets_.push_back(std::move(collection)); }

void Registry::carry(std::string carry_key, std::string collection) {
  carried_.push_back({std::move(carry_key), std::move(collection)});
}

void Registry::balance(std::string carry_key, BalanceFn fn) {
  balances_.push_back({std::move(carry_key), std::move(fn)});
}

void Registry::settle(std::string carry_key, BalanceFn fn) {
  settlements_.push_back({std::move(carry_key), std::move(fn)});
}

void Registry::blocker(Blocker b) { blockers_.push_back(std::move(b)); }

Registry& registry() {
  static Registry r;
  return r;
}

long long count_rows(db::Connection& conn, const schema::Schema& s, const std::string& collection,
                     const std::string& where) {
  const schema::Collection* c = s.find(collection);
  if (!c) return 0;
  std::string sql = "SELECT COUNT(*) FROM " + db::quote_identifier(c->name);
  if (!where.empty()) sql += " WHERE " + where;
  auto st = conn.prepare(sql);
  st.step();
  return st.integer(0);
}

json carry_choices(const json& sent) {
  // Loyalty points start afresh unless asked: a new year's programme usually resets them.
  static const std::vector<std::pair<const char*, bool>> kChoices = {{"products", true},
                                                                     {"customers", true},
                                                                     {"suppliers", true},
                                                                     {"inventoryItems", true},
                                                                     {"expenseCategories", true},
                                                                     {"tables", true},
                                                                     {"staff", true},
                                                                     {"promotions", true},
                                                                     {"customerBalances", true},
                                                                     {"supplierBalances", true},
                                                                     {"inventoryQty", true},
                                                                     {"cashBalances", true},
                                                                     {"loyaltyPoints", false}};
  json out = json::object();
  for (const auto& [key, fallback] : kChoices) {
    bool on = fallback;
    if (sent.is_object() && sent.contains(key)) on = sent[key] != false;
    out[key] = on;
  }
  return out;
}

}  // namespace qz::exercise
