#include "server/reports/order_lines.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qz::reports {

namespace {

bool has(const db::Store& store, const char* collection) {
  return store.schema()->find(collection) != nullptr;
}

// A member as the pages' loose records are read: a text, or a number written as text.
std::string text_at(const db::Statement& row, int i) {
  int type = row.column_type(i);
  return type == SQLITE_TEXT || type == SQLITE_INTEGER || type == SQLITE_FLOAT ? row.text(i) : "";
}

// A number, or a text that starts with one; anything else counts 0.
double number_at(const db::Statement& row, int i) {
  int type = row.column_type(i);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return row.real(i);
  if (type != SQLITE_TEXT) return 0;
  try {
    std::size_t used = 0;
    double v = std::stod(row.text(i), &used);
    return std::isfinite(v) ? v : 0;
  } catch (...) {
    return 0;
  }
}

struct Line {
  std::size_t place = 0;
  long long index = 0;
  std::string id, name, category;
  double quantity = 0, price = 0;
};

// The item objects of the counted orders with `members` (four SQL expressions over the item
// `i.value`: id, name, quantity, price, and a fifth for the category), in report order. Items
// that are not a list of objects read as none.
std::vector<Line> lines_of(db::Connection& conn, const Range& range,
                           const std::vector<const OrderRow*>& counted,
                           const std::string& members) {
  std::unordered_map<std::string_view, std::size_t> place;
  place.reserve(counted.size());
  for (std::size_t i = 0; i < counted.size(); ++i) place.emplace(counted[i]->id, i);
  auto st = conn.prepare(
      "SELECT o.id, i.key, " + members +
      " FROM orders o, json_each(CASE WHEN json_valid(o.items) AND json_type(o.items) = 'array' "
      "THEN o.items ELSE '[]' END) i WHERE o.timestamp >= ?1 AND o.timestamp <= ?2 AND "
      "i.type = 'object'");
  st.bind(1, range.from).bind(2, range.to);
  std::vector<Line> out;
  out.reserve(counted.size() * 4);
  while (st.step()) {
    auto it = place.find(st.text(0));
    if (it == place.end()) continue;
    out.push_back({it->second, st.integer(1), text_at(st, 2), text_at(st, 3), text_at(st, 6),
                   number_at(st, 4), number_at(st, 5)});
  }
  // The index gives the orders newest first already; only equal times may need reordering.
  auto before = [](const Line& a, const Line& b) {
    return a.place != b.place ? a.place < b.place : a.index < b.index;
  };
  if (!std::is_sorted(out.begin(), out.end(), before)) std::sort(out.begin(), out.end(), before);
  return out;
}

// The catalogue's category of each product asked: its id, and its name when it exists.
struct ProductCategory {
  std::string id, name;
  bool named = false;
};
std::unordered_map<std::string, ProductCategory> categories_of(
    db::Connection& conn, const db::Store& store, const std::vector<std::string>& products) {
  std::unordered_map<std::string, ProductCategory> out;
  if (products.empty() || !has(store, "products")) return out;
  json ids = products;
  bool named = has(store, "categories");
  auto st = conn.prepare(std::string("SELECT p.id, p.category, ") +
                         (named ? "k.id IS NOT NULL, k.name" : "0, ''") +
                         " FROM json_each(?1) j JOIN products p ON p.id = j.value" +
                         (named ? " LEFT JOIN categories k ON k.id = p.category" : ""));
  st.bind(1, ids.dump());
  while (st.step()) out[st.text(0)] = {st.text(1), st.text(3), st.integer(2) == 1};
  return out;
}

// The names of categories by id, for the ones the catalogue holds.
std::unordered_map<std::string, std::string> category_names(db::Connection& conn,
                                                            const db::Store& store,
                                                            const std::vector<std::string>& ids) {
  std::unordered_map<std::string, std::string> out;
  if (ids.empty() || !has(store, "categories")) return out;
  json list = ids;
  auto st =
      conn.prepare("SELECT k.id, k.name FROM json_each(?1) j JOIN categories k ON k.id = j.value");
  st.bind(1, list.dump());
  while (st.step()) out[st.text(0)] = st.text(1);
  return out;
}

}  // namespace

SalesLines sales_lines(db::Connection& conn, const db::Store& store, const Range& range,
                       const std::vector<const OrderRow*>& counted) {
  SalesLines out;
  if (counted.empty()) return out;
  auto lines = lines_of(conn, range, counted,
                        "i.value ->> '$.id', i.value ->> '$.name', i.value ->> '$.quantity', "
                        "i.value ->> '$.basePrice', NULL");
  std::unordered_map<std::string, std::size_t> at;
  std::vector<std::string> ids;
  for (const auto& line : lines) {
    out.total_items += line.quantity;
    if (line.id.empty() || line.name.empty()) continue;
    auto [it, fresh] = at.emplace(line.id, out.products.size());
    if (fresh) {
      out.products.push_back({line.id, "", "", 0, 0});
      ids.push_back(line.id);
    }
    SoldProduct& p = out.products[it->second];
    double qty = line.quantity == 0 ? 1 : line.quantity;
    p.name = line.name;
    p.qty += qty;
    p.amount += line.price * qty;
  }
  auto catalogue = categories_of(conn, store, ids);
  for (auto& p : out.products) {
    auto it = catalogue.find(p.id);
    p.category = it != catalogue.end() && it->second.named ? it->second.name : "Uncategorized";
  }
  return out;
}

std::vector<EarningLine> earning_lines(db::Connection& conn, const db::Store& store,
                                       const Range& range,
                                       const std::vector<const OrderRow*>& counted,
                                       const std::vector<double>& shares) {
  std::vector<EarningLine> out;
  if (counted.empty()) return out;
  auto lines = lines_of(conn, range, counted,
                        "COALESCE(NULLIF(i.value ->> '$.id', ''), i.value ->> '$.productId'), "
                        "COALESCE(NULLIF(i.value ->> '$.name', ''), i.value ->> '$.productName'), "
                        "i.value ->> '$.quantity', i.value ->> '$.totalPrice', "
                        "COALESCE(NULLIF(i.value ->> '$.categoryId', ''), "
                        "i.value ->> '$.category_id')");
  // Lines without a category of their own take their product's from the catalogue.
  std::vector<std::string> products;
  std::unordered_map<std::string, bool> asked;
  for (const auto& line : lines)
    if (line.category.empty() && !line.id.empty() && !asked[line.id]) {
      asked[line.id] = true;
      products.push_back(line.id);
    }
  auto catalogue = categories_of(conn, store, products);
  auto category_of = [&](const Line& line) {
    if (!line.category.empty() || line.id.empty()) return line.category;
    auto it = catalogue.find(line.id);
    return it != catalogue.end() ? it->second.id : std::string();
  };
  std::vector<std::string> category_ids;
  std::unordered_map<std::string, bool> listed;
  for (const auto& line : lines)
    if (std::string category = category_of(line); !category.empty() && !listed[category]) {
      listed[category] = true;
      category_ids.push_back(category);
    }
  auto names = category_names(conn, store, category_ids);
  // One line per product and category, summed, in the order first met.
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& line : lines) {
    std::string category = category_of(line);
    if (auto it = names.find(category); it != names.end()) category = it->second;
    std::string key = !line.id.empty() ? line.id : line.name;
    auto [it, fresh] = at.emplace(key + '\0' + category, out.size());
    if (fresh) out.push_back({key, line.name.empty() ? key : line.name, category, 0, 0});
    out[it->second].revenue += line.price * shares[line.place];
    out[it->second].units += line.quantity;
  }
  return out;
}

}  // namespace qz::reports
