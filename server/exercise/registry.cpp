#include "server/exercise/registry.h"

#include <algorithm>
#include <filesystem>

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

long long delete_rows(db::WriteContext& write, const db::Store& store, const schema::Schema& s,
                      const std::string& collection, const std::string& where) {
  const schema::Collection* c = s.find(collection);
  if (!c) return 0;
  std::string table = db::quote_identifier(c->name);
  std::vector<std::filesystem::path> folders;
  if (where.empty()) {
    folders.push_back(store.storage_dir() / c->id);
  } else if (std::any_of(c->fields.begin(), c->fields.end(),
                         [](const schema::Field& f) { return f.type == "file"; })) {
    // Only the deleted records' own folders: the kept ones keep their files.
    auto st = write.conn.prepare("SELECT id FROM " + table + " WHERE " + where);
    while (st.step()) folders.push_back(store.storage_dir() / c->id / st.text(0));
  }
  long long n = write.conn.run("DELETE FROM " + table + (where.empty() ? "" : " WHERE " + where));
  write.after_commit([folders = std::move(folders)] {
    std::error_code ec;
    for (const auto& folder : folders) std::filesystem::remove_all(folder, ec);
  });
  return n;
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
