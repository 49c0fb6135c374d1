// The product workspace's pages: one product per row with its rollup over variants and
// barcodes, filtered, sorted by a key from a fixed list and paged in SQL with bound values.
#include <cmath>
#include <map>

#include "server/access/members.h"
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/erp/erp.h"
#include "server/erp/erp_records.h"
#include "server/records/record_json.h"

namespace qz::erp {

namespace {

using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;
using Value = db::Value;

// Caps both the page size and the number of ids one request can look up.
constexpr int kMaxPerPage = 200;

// The rows the hooks keep (`erp_catalog_rows`), read as `r`: one per product with its
// figures, so a page is one indexed walk of one table.
constexpr const char* kRows = " FROM erp_catalog_rows r";

// Collects conditions and their bound values side by side. Placeholders are positional, so values
// must be added in the order their question marks appear in the final SQL.
struct Where {
  std::vector<std::string> parts;
  std::vector<Value> params;
  template <typename... Values>
  void add(std::string sql, const Values&... values) {
    parts.push_back(std::move(sql));
    (params.emplace_back(std::in_place_type<bind_type<Values>>, values), ...);
  }
  // Strings bind as text and every other type as a double, so a condition that needs an integer
  // has to fill `params` itself, as the paging does.
  template <typename T>
  using bind_type = std::conditional_t<std::is_same_v<T, std::string>, std::string, double>;
  std::string sql() const {
    std::string out;
    // Two parts give " WHERE (a) AND (b)", none gives an empty string and so every row. The
    // parentheses keep an OR inside one part from swallowing its neighbours.
    for (const auto& p : parts) out += (out.empty() ? " WHERE " : " AND ") + ("(" + p + ")");
    return out;
  }
};

// A missing, non-numeric or non-finite value answers nothing, and the caller then drops the filter
// instead of refusing the request. The string "5" is not read as a number.
std::optional<double> number(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Keeps false apart from absent: `hasVariants` set to false asks for products without variants,
// while leaving it out does not filter.
std::optional<bool> flag(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Escapes the LIKE wildcards so they match literally: the term 50%_a becomes %50\%\_a%. It works
// only together with the ESCAPE clause in `list_where`.
std::string like(const std::string& term) {
  std::string out = "%";
  for (char c : term) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "%";
}

// Shared by the list and the facets so that a chip's count and its rows use the same test. With
// "in_stock" they split stock products: a total of 0 is out, 7 with one low variant is low, 7 with
// none is in stock.
const char* kStockOut = "r.type = 'stock' AND r.total_stock <= 0";
const char* kStockLow = "r.type = 'stock' AND r.total_stock > 0 AND r.low_variants > 0";

// The four filters the facets follow too; without a status the archive is left out.
void scope(Where& w, const json& filters, bool archive_chip) {
  if (auto c = text_field(filters, "categoryId"); !c.empty()) w.add("r.category_id = ?", c);
  if (auto b = text_field(filters, "brandId"); !b.empty()) w.add("r.brand_id = ?", b);
  if (auto t = text_field(filters, "type"); !t.empty()) w.add("r.type = ?", t);
  // An explicit status replaces the archive rule altogether, so asking for 'archived' works
  // without the chip.
  if (auto s = text_field(filters, "status"); !s.empty())
    w.add("r.status = ?", s);
  else if (!archive_chip)
    w.add("r.status NOT IN ('archived', 'discontinued')");
}

// Adds at most one condition; an unknown or empty chip adds none. Only the two "recently" chips
// bind `since`.
void chip_condition(Where& w, const std::string& chip, const std::string& since) {
  if (chip == "low_stock") w.add(kStockLow);
  if (chip == "out_of_stock") w.add(kStockOut);
  if (chip == "no_barcode") w.add("r.barcode_count = 0");
  if (chip == "draft") w.add("r.status = 'draft'");
  if (chip == "archived") w.add("r.status IN ('archived', 'discontinued')");
  if (chip == "recently_added") w.add("r.product_created >= ?", since);
  if (chip == "recently_updated") w.add("r.rollup_updated >= ?", since);
}

Where list_where(const json& body) {
  const json filters = body.value("filters", json::object()).is_object()
                           ? body.value("filters", json::object())
                           : json::object();
  std::string chip = text_field(filters, "chip");
  std::string since = text_field(body, "since");
  Where w;
  // Without this flag the scope would exclude the very statuses the archived chip asks for, and
  // the list would be empty.
  scope(w, filters, chip == "archived");
  chip_condition(w, chip, since);
  std::string stock = text_field(filters, "stockStatus");
  if (stock == "in_stock") w.add("r.type = 'stock' AND r.total_stock > 0 AND r.low_variants = 0");
  if (stock == "low") w.add(kStockLow);
  if (stock == "out") w.add(kStockOut);
  // Both price bounds test `min_price`: a product priced from 5 to 20 passes a `priceMax` of 10
  // but fails a `priceMin` of 10.
  if (auto min = number(filters, "priceMin")) w.add("r.min_price >= ?", *min);
  if (auto max = number(filters, "priceMax")) w.add("r.min_price <= ?", *max);
  if (auto v = flag(filters, "hasVariants"))
    w.add(*v ? "r.variant_count > 0" : "r.variant_count = 0");
  if (auto b = flag(filters, "hasBarcode"))
    w.add(*b ? "r.barcode_count > 0" : "r.barcode_count = 0");
  if (auto i = flag(filters, "hasImages")) w.add(*i ? "r.has_images = 1" : "r.has_images = 0");
  // Leaves out products created after the given moment. A caller that sends the same `asOf` for
  // each page keeps new products from shifting the later ones.
  if (auto a = text_field(body, "asOf"); !a.empty()) w.add("r.product_created <= ?", a);
  // Names, codes, the item number and the barcodes, all in one text per product.
  if (std::string term = trimmed(text_field(body, "search")); !term.empty())
    w.add("r.search_text LIKE ? ESCAPE '\\'", like(term));
  return w;
}

// The request only picks a key from this map, so none of its text reaches the SQL. An unknown key
// sorts by name, and a direction other than "desc" is ascending.
std::string order_by(const json& body) {
  // A price of 10 with a cost of 6 sorts as a margin of 0.4. Without a positive price the CASE
  // yields NULL, which SQLite puts first ascending and last descending.
  static const std::map<std::string, std::string> kKeys = {
      {"name", "r.name COLLATE NOCASE"},
      {"brand", "(SELECT name FROM erp_brands WHERE id = r.brand_id) COLLATE NOCASE"},
      {"category", "(SELECT name FROM erp_categories WHERE id = r.category_id) COLLATE NOCASE"},
      {"price", "r.min_price"},
      {"cost", "r.avg_unit_cost"},
      {"margin",
       "CASE WHEN r.min_price > 0 THEN (r.min_price - r.avg_unit_cost) / r.min_price END"},
      {"stock", "r.total_stock"},
      {"variants", "r.variant_count"},
      {"barcodes", "r.barcode_count"},
      {"updated", "r.rollup_updated"},
  };
  json sort = body.value("sort", json::object());
  std::string key = sort.is_object() ? text_field(sort, "key") : "";
  std::string dir = sort.is_object() && text_field(sort, "direction") == "desc" ? " DESC" : " ASC";
  auto it = kKeys.find(key);
  std::string expr = it == kKeys.end() ? kKeys.at("name") : it->second;
  // The id breaks ties. Without it, rows with equal keys could change places between two queries,
  // and a page could repeat or miss a product.
  return " ORDER BY " + expr + dir + ", r.id" + dir;
}

// The figures each row adds to its product, as the answer names them, after the product's own
// columns.
struct Figure {
  const char* column;
  const char* name;
  records::RecordJson::Extra::Type type;
};
using Type = records::RecordJson::Extra::Type;
// `rows_json` builds both the selected columns and the answer's fields from this array, in this
// order, so a new figure needs just one entry here.
constexpr Figure kFigures[] = {
    {"variant_count", "variantCount", Type::Integer},
    {"barcode_count", "barcodeCount", Type::Integer},
    {"total_stock", "totalStock", Type::Real},
    {"min_price", "minPrice", Type::Real},
    {"max_price", "maxPrice", Type::Real},
    {"stock_value", "stockValue", Type::Real},
    {"avg_unit_cost", "avgUnitCost", Type::Real},
    {"out_variants", "outOfStockVariants", Type::Integer},
    {"low_variants", "lowStockVariants", Type::Integer},
    {"rollup_updated", "updated", Type::Text},
    {"unit", "unit", Type::Text},
    {"unit_mixed", "unitMixed", Type::Bool},
};

// The rows as a JSON list, each product as the caller may see it joined to its row and written
// straight from the statement: `rows` reads the rows as `r`, `tail` follows the join. A page is
// cut from the rows alone (so the products an offset skips are never looked up), then joined
// and put in its order again.
std::string rows_json(RouteContext& rc, const std::string& rows, const std::vector<Value>& params,
                      const std::string& tail) {
  static const std::string kSelect = [] {
    std::string sql = "SELECT p.*";
    for (const Figure& f : kFigures) sql += std::string(", r.") + f.column;
    return sql;
  }();
  // SQLite does not reorder a CROSS JOIN: the rows of `r` stay the outer loop and each one looks
  // up its product by id.
  auto st = rc.conn.prepare(kSelect + rows + " CROSS JOIN erp_products p ON p.id = r.id" + tail);
  st.bind_all(params);
  const auto& products = collection(rc.store, "erp_products");
  auto who = rc.requester();
  std::vector<records::RecordJson::Extra> extras;
  // The figures are the last columns selected, so counting back from the end finds them however
  // many columns `p.*` has: with 40 in all, the 12 figures start at index 28.
  int column = st.columns() - static_cast<int>(std::size(kFigures));
  for (const Figure& f : kFigures) extras.push_back({f.name, column++, f.type});
  // Created at the first row, so whether it exists also tells if a comma is due. Without rows the
  // answer stays an empty list.
  std::optional<records::RecordJson> record;
  std::string out = "[";
  out.reserve(4096);
  while (st.step()) {
    if (record)
      out.push_back(',');
    else
      record.emplace(products, st, who, extras);
    record->append(out, st);
  }
  out += "]";
  return out;
}

Response json_text(std::string body) {
  return Response{200, std::move(body), "application/json", {}, nullptr};
}

// Runs first in both handlers. Besides the right, it makes sure the body is an object, without
// which the later `value` calls would throw.
void require_view(RouteContext& rc) {
  if (!access::may(rc, "erp.products.view"))
    throw coded_error(403, "forbidden", "This needs the right erp.products.view.");
  api::require_object(rc.body);
}

Response page(RouteContext& rc) {
  require_view(rc);
  const json& body = rc.body;
  // A lookup by id ignores filters, sort and paging, and answers only `rows`, in no promised
  // order. Entries that are not strings are skipped, ids past the cap are dropped, and a repeated
  // id uses up a place but gives one row.
  if (body.contains("ids")) {
    if (!body["ids"].is_array()) throw coded_error(400, "invalid_request", "ids must be a list.");
    Where w;
    std::string marks;
    for (const auto& id : body["ids"])
      if (id.is_string() && w.params.size() < kMaxPerPage) {
        marks += marks.empty() ? "?" : ", ?";
        w.params.emplace_back(std::in_place_type<std::string>, id.get<std::string>());
      }
    if (w.params.empty()) return Response::json(200, {{"rows", json::array()}});
    // Goes straight into `parts` because the loop has already stored the values, one for each
    // mark.
    w.parts.push_back("r.id IN (" + marks + ")");
    return json_text("{\"rows\":" + rows_json(rc, kRows, w.params, w.sql()) + "}");
  }
  int page = std::max(1, static_cast<int>(number(body, "page").value_or(1)));
  int per_page = std::clamp(static_cast<int>(number(body, "perPage").value_or(50)), 1, kMaxPerPage);
  Where w = list_where(body);
  // A copy, because the count further down binds the filter values without the limit and offset.
  std::vector<Value> params = w.params;
  params.emplace_back(std::in_place_type<int64_t>, per_page);
  // Page 3 at 50 per page skips 100 rows. Widening before the multiplication keeps large page
  // numbers from overflowing an int.
  params.emplace_back(std::in_place_type<int64_t>, static_cast<int64_t>(page - 1) * per_page);
  const std::string order = order_by(body);
  // The inner query is named `r` again so the same ORDER BY text fits both levels. It is repeated
  // outside because SQL does not promise that a join keeps a subquery's order.
  std::string rows = rows_json(
      rc, " FROM (SELECT r.*" + std::string(kRows) + w.sql() + order + " LIMIT ? OFFSET ?) r",
      params, order);
  std::string total = "null";
  if (body.value("withCount", false) == true) {
    // The workspace as it opens counts every product out of the archive: the table's count (its
    // pages' cells summed, no row read) less the archive's stretch of the status index, where a
    // walk of every row would compare each one.
    static const std::string kOpenScope = [] {
      Where open;
      scope(open, json::object(), false);
      return open.sql();
    }();
    // The shortcut applies only when the conditions equal the default scope word for word: 130
    // rows less 10 archived gives 120. As `kOpenScope` comes from `scope` itself, a change there
    // carries over to this comparison, but the archive statuses in the shortcut's SQL must be
    // changed by hand.
    const std::string where = w.sql();
    auto st = rc.conn.prepare(
        where == kOpenScope && w.params.empty()
            ? "SELECT (SELECT COUNT(*) FROM erp_catalog_rows) - (SELECT COUNT(*) FROM "
              "erp_catalog_rows WHERE status IN ('archived', 'discontinued'))"
            : "SELECT COUNT(*)" + std::string(kRows) + where);
    st.bind_all(w.params);
    st.step();
    total = std::to_string(st.integer(0));
  }
  // The members in the order the tree writes them.
  return json_text("{\"page\":" + std::to_string(page) + ",\"perPage\":" +
                   std::to_string(per_page) + ",\"rows\":" + rows + ",\"total\":" + total + "}");
}

// The counts follow category, brand, type and status only. Search, price, stock and chip filters
// do not change them, so they can exceed the number of rows listed.
Response facets(RouteContext& rc) {
  require_view(rc);
  json filters = rc.body.value("filters", json::object());
  if (!filters.is_object()) filters = json::object();
  std::string since = text_field(rc.body, "since");
  Where base;
  scope(base, filters, false);
  Where archive;
  scope(archive, filters, true);
  // One pass for the chips of the default scope; the archive chip has a scope of its own.
  std::string sql =
      "SELECT COUNT(*), "
      "SUM(CASE WHEN " +
      std::string(kStockLow) +
      " THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN " +
      kStockOut +
      " THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN r.barcode_count = 0 THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN r.status = 'draft' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN r.product_created >= ? THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN r.rollup_updated >= ? THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN r.status = 'active' THEN 1 ELSE 0 END), "
      "SUM(r.variant_count), SUM(CASE WHEN r.type = 'stock' THEN r.stock_value "
      "ELSE 0 END)" +
      std::string(kRows) + base.sql();
  std::vector<Value> params;
  // Bound twice, ahead of the scope's values, because the two date placeholders stand in the
  // SELECT list and so come before those in the WHERE clause.
  params.emplace_back(std::in_place_type<std::string>, since);
  params.emplace_back(std::in_place_type<std::string>, since);
  params.insert(params.end(), base.params.begin(), base.params.end());
  auto st = rc.conn.prepare(sql);
  st.bind_all(params);
  // An aggregate without GROUP BY always gives one row, even when no product matches, so there is
  // no empty case to handle.
  st.step();
  // The archive condition comes on top of the chosen filters, so a status filter of 'draft' makes
  // this count 0.
  Where archived = archive;
  archived.add("r.status IN ('archived', 'discontinued')");
  auto arch = rc.conn.prepare("SELECT COUNT(*)" + std::string(kRows) + archived.sql());
  arch.bind_all(archived.params);
  arch.step();
  // The indexes follow the SELECT list above: a column inserted in the middle shifts every later
  // one, here and in `summary`.
  json chips = {{"all", st.integer(0)},
                {"low_stock", st.integer(1)},
                {"out_of_stock", st.integer(2)},
                {"no_barcode", st.integer(3)},
                {"draft", st.integer(4)},
                {"archived", arch.integer(0)},
                {"recently_added", st.integer(5)},
                {"recently_updated", st.integer(6)}};
  json summary = {{"totalProducts", st.integer(0)}, {"activeProducts", st.integer(7)},
                  {"variantCount", st.integer(8)},  {"inventoryValue", api::cents(st.real(9))},
                  {"lowStockCount", st.integer(1)}, {"outOfStockCount", st.integer(2)}};
  return Response::json(200, {{"chips", chips}, {"summary", summary}});
}

}  // namespace

void add_catalog_routes(api::Routes& routes) {
  // POST although nothing is written, because the filters travel in the body; Read mode is enough
  // for both.
  routes.add("POST", "/api/erp/catalog/page", api::TxMode::Read, page);
  routes.add("POST", "/api/erp/catalog/facets", api::TxMode::Read, facets);
  add_catalog_index_route(routes);
}

}  // namespace qz::erp
