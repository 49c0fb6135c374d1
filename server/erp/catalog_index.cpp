// The till's catalogue index in one answer: every product, variant and barcode with the fields
// a scan, the name search and a cart line read (no descriptions, notes or dates), as rows of
// values under one list of field names per kind.
// The right is checked once for the whole answer instead of once per record, and the text is
// written straight from the statements: 225,000 records stay well under a second.
#include <cmath>

#include "server/access/members.h"
#include "server/erp/erp_records.h"
#include "server/orders/route_answers.h"
#include "server/records/record_json.h"

namespace qz::erp {

namespace {

using api::RouteContext;
using http::Response;
using nlohmann::json;

// Json: a JSON field as the record lists give it (null when empty); Files: a list of names.
enum class Kind { Text, Number, Json, Files };

struct Column {
  const char* name;
  Kind kind = Kind::Text;
};

struct Table {
  const char* key;         // the answer's member
  const char* collection;  // the table read
  const char* order;       // the order the pages' lists give
  std::vector<Column> columns;
};

// Products in name order, as the pages list them; variants and barcodes in stored order.
const std::vector<Table>& tables() {
  static const std::vector<Table> kTables = {
      {"products",
       "erp_products",
       "name, rowid",
       {{"id"},
        {"item_number"},
        {"name"},
        {"short_name"},
        {"sku"},
        {"internal_code"},
        {"category_id"},
        {"brand_id"},
        {"type"},
        {"status"},
        {"tags", Kind::Json},
        {"images", Kind::Files}}},
      {"variants",
       "erp_variants",
       "rowid",
       {{"id"},
        {"product_id"},
        {"name"},
        {"sku"},
        {"price", Kind::Number},
        {"cost", Kind::Number},
        {"avg_cost", Kind::Number},
        {"stock", Kind::Number},
        {"reorder_point", Kind::Number},
        {"status"},
        {"unit"},
        {"image"}}},
      {"barcodes",
       "erp_barcodes",
       "rowid",
       {{"id"},
        {"barcode"},
        {"variant_id"},
        {"pack_qty", Kind::Number},
        {"pack_price", Kind::Number},
        {"label"},
        {"barcode_type"}}},
  };
  return kTables;
}

void append_number(std::string& out, const db::Statement& st, int i) {
  double v = st.column_type(i) == SQLITE_NULL ? 0 : st.real(i);
  if (!std::isfinite(v)) v = 0;
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    out += std::to_string(static_cast<long long>(v));
  else
    out += json(v).dump();
}

// A stored JSON value; a list of file names reads as an empty list when it is not one.
void append_stored_json(std::string& out, std::string_view text, bool files) {
  // Most products have no tags and no pictures: those need no parse.
  if (text.empty() || text == "null" || text == "[]") {
    out += files || text == "[]" ? "[]" : "null";
    return;
  }
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) parsed = json();
  if (files && !parsed.is_array()) parsed = json::array();
  out += parsed.dump(-1, ' ', false, json::error_handler_t::replace);
}

void append_table(std::string& out, db::Connection& conn, const Table& t) {
  std::string select;
  out += "\"" + std::string(t.key) + "\":{\"fields\":[";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const char* sep = i ? "," : "";
    select += sep + std::string(t.columns[i].name);
    out += sep + std::string("\"") + t.columns[i].name + "\"";
  }
  out += "],\"rows\":[";
  auto st = conn.prepare("SELECT " + select + " FROM " + t.collection + " ORDER BY " + t.order);
  bool first = true;
  while (st.step()) {
    out += first ? "[" : ",[";
    first = false;
    for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) {
      if (i) out.push_back(',');
      switch (t.columns[i].kind) {
        case Kind::Number:
          append_number(out, st, i);
          break;
        case Kind::Json:
        case Kind::Files:
          append_stored_json(out, st.text_view(i), t.columns[i].kind == Kind::Files);
          break;
        case Kind::Text:
          records::append_json_string(out, st.text_view(i));
      }
    }
    out.push_back(']');
  }
  out += "]}";
}

Response index(RouteContext& rc) {
  if (!orders::may(rc, "erp.products.view") && !orders::may(rc, "erp.pos.sell"))
    throw coded_error(403, "forbidden", "This needs the right erp.products.view or erp.pos.sell.");
  std::string out = "{";
  out.reserve(32 << 20);
  for (const auto& t : tables()) {
    if (out.size() > 1) out.push_back(',');
    append_table(out, rc.conn, t);
  }
  out.push_back('}');
  return Response{200, std::move(out), "application/json", {}, nullptr};
}

}  // namespace

void add_catalog_index_route(api::Routes& routes) {
  routes.add("GET", "/api/erp/catalog/index", api::TxMode::Read, index);
}

}  // namespace qz::erp
