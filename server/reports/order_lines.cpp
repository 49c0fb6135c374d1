/*
 * Sums the item lines of the counted orders into products sold or into earnings per product and
 * category. Both paths first drop the lines of orders that are not counted, then gather the rest
 * in a vector, with a map from key to position so that the order first met is kept. Categories
 * come from the catalogue in one query per kind of look-up, not one per line. The two member lists
 * give the same five columns in the same order, but the fourth is a unit price for sales and a
 * line total for earnings, so items read with one list must not go to the other function.
 */
#include "server/reports/order_lines.h"

#include <algorithm>
#include <unordered_map>

namespace qz::reports {

namespace {

// Asked before a query names a collection's table, since preparing SQL on a missing table fails.
bool has(const db::Store& store, const char* collection) {
  return store.schema()->find(collection) != nullptr;
}

// `item` points into the caller's vector, which must outlive the line and not grow meanwhile.
struct Line {
  std::size_t place = 0;
  const ItemLine* item = nullptr;
};

// The lines of the counted orders, in report order: `place[i]` is the place of order i of the
// range among the counted ones, kNotCounted when it is not.
std::vector<Line> counted_lines(const std::vector<ItemLine>& lines,
                                const std::vector<std::size_t>& place) {
  // `item.order` indexes `place` unchecked, so the items and `place` must come from the same list
  // of orders. The items keep the order they came in.
  std::vector<Line> out;
  out.reserve(lines.size());
  for (const auto& item : lines)
    if (place[item.order] != kNotCounted) out.push_back({place[item.order], &item});
  return out;
}

}  // namespace

// A sales line's unit price is what the order's line sold it for, variant and add-ons included:
// its total over its quantity, else its base price and its add-ons' prices.
const char* const kSalesMembers =
    "i.value ->> '$.id', i.value ->> '$.name', i.value ->> '$.quantity', "
    "CASE WHEN json_type(i.value, '$.totalPrice') IN ('integer', 'real') AND "
    "CAST(i.value ->> '$.quantity' AS REAL) > 0 "
    "THEN (i.value ->> '$.totalPrice') / CAST(i.value ->> '$.quantity' AS REAL) "
    "ELSE COALESCE(CAST(i.value ->> '$.basePrice' AS REAL), 0) + COALESCE((SELECT "
    "SUM(CAST(a.value ->> '$.price' AS REAL)) FROM json_each(CASE WHEN json_type(i.value, "
    "'$.selectedAddons') = 'array' THEN i.value ->> '$.selectedAddons' ELSE '[]' END) a "
    "WHERE a.type = 'object'), 0) END, NULL";
// Id, name and category each fall back to a second member when the first is missing, and an empty
// string counts as missing through NULLIF.
const char* const kEarningMembers =
    "COALESCE(NULLIF(i.value ->> '$.id', ''), i.value ->> '$.productId'), "
    "COALESCE(NULLIF(i.value ->> '$.name', ''), i.value ->> '$.productName'), "
    "i.value ->> '$.quantity', i.value ->> '$.totalPrice', "
    "COALESCE(NULLIF(i.value ->> '$.categoryId', ''), i.value ->> '$.category_id')";

namespace {

// The catalogue's category of each product asked: its id, and its name when it exists.
struct ProductCategory {
  // `id` is the category as the product stores it, kept even when no category row matches; `named`
  // tells whether one does.
  std::string id, name;
  bool named = false;
};
// The ids travel as one JSON array in a single bound parameter, so the statement stays the same
// however many are asked. A product the catalogue lacks is absent from the result.
std::unordered_map<std::string, ProductCategory> categories_of(
    db::Connection& conn, const db::Store& store, const std::vector<std::string>& products) {
  std::unordered_map<std::string, ProductCategory> out;
  if (products.empty() || !has(store, "products")) return out;
  json ids = products;
  // Without a categories collection, constants stand in for its two columns, so the reads by
  // column number below hold either way. With it, the LEFT JOIN keeps products whose category row
  // is gone.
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
  // An id without a row is left out, and the caller then keeps the id itself.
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

// `place` only selects lines here; the amounts are not scaled by any share.
SalesLines sales_lines(db::Connection& conn, const db::Store& store,
                       const std::vector<ItemLine>& items, const std::vector<std::size_t>& place) {
  SalesLines out;
  std::unordered_map<std::string, std::size_t> at;
  std::vector<std::string> ids;
  for (const auto& [order_place, item] : counted_lines(items, place)) {
    const ItemLine& line = *item;
    // Added before the skip below, so items without an id or name still count, and with their
    // quantity as written: a 0 adds 0 here but 1 to its product.
    out.total_items += line.quantity;
    if (line.id.empty() || line.name.empty()) continue;
    auto [it, fresh] = at.emplace(line.id, out.products.size());
    if (fresh) {
      // Name and category start empty: the name is set by each line in turn, the category after
      // the loop, once the ids are known.
      out.products.push_back({line.id, "", "", 0, 0});
      ids.push_back(line.id);
    }
    SoldProduct& p = out.products[it->second];
    // A quantity of 0 at a price of 4.50 counts as 1 sold for 4.50.
    double qty = line.quantity == 0 ? 1 : line.quantity;
    p.name = line.name;
    p.qty += qty;
    p.amount += line.price * qty;
  }
  auto catalogue = categories_of(conn, store, ids);
  for (auto& p : out.products) {
    auto it = catalogue.find(p.id);
    // A product missing from the catalogue and one whose category has no row end up under the same
    // label.
    p.category = it != catalogue.end() && it->second.named ? it->second.name : "Uncategorized";
  }
  return out;
}

// Works in three passes: find the products whose category must be looked up, turn category ids
// into names, then sum. The sums need the final names, because the category is part of the key.
std::vector<EarningLine> earning_lines(db::Connection& conn, const db::Store& store,
                                       const std::vector<ItemLine>& items,
                                       const std::vector<std::size_t>& place,
                                       const std::vector<double>& shares) {
  std::vector<EarningLine> out;
  auto counted = counted_lines(items, place);
  // Lines without a category of their own take their product's from the catalogue.
  std::vector<std::string> products;
  // Looking up a new id inserts false, so each product is asked for once.
  std::unordered_map<std::string, bool> asked;
  for (const auto& [order_place, line] : counted)
    if (line->category.empty() && !line->id.empty() && !asked[line->id]) {
      asked[line->id] = true;
      products.push_back(line->id);
    }
  auto catalogue = categories_of(conn, store, products);
  // The item's own category wins; an empty result means that neither the item nor the catalogue
  // has one.
  auto category_of = [&](const ItemLine& line) {
    if (!line.category.empty() || line.id.empty()) return line.category;
    auto it = catalogue.find(line.id);
    return it != catalogue.end() ? it->second.id : std::string();
  };
  std::vector<std::string> category_ids;
  std::unordered_map<std::string, bool> listed;
  for (const auto& [order_place, line] : counted)
    if (std::string category = category_of(*line); !category.empty() && !listed[category]) {
      listed[category] = true;
      category_ids.push_back(category);
    }
  auto names = category_names(conn, store, category_ids);
  // One line per product and category, summed, in the order first met.
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& [order_place, item] : counted) {
    const ItemLine& line = *item;
    std::string category = category_of(line);
    // A category the catalogue does not know stays as written. Two ids with the same name fall
    // into one line from here on.
    if (auto it = names.find(category); it != names.end()) category = it->second;
    std::string key = !line.id.empty() ? line.id : line.name;
    // The zero byte keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // share a key.
    auto [it, fresh] = at.emplace(key + '\0' + category, out.size());
    if (fresh) out.push_back({key, line.name.empty() ? key : line.name, category, 0, 0});
    // The price is already the line's total, so it is not multiplied by the quantity: 12.00 at a
    // share of 0.5 adds 6.00. Units are not scaled.
    out[it->second].revenue += line.price * shares[order_place];
    out[it->second].units += line.quantity;
  }
  return out;
}

}  // namespace qz::reports
