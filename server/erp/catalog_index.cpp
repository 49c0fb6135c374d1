// The till's catalogue index in one answer: every product, variant and barcode with only the
// fields a scan, the name search and a cart line read. Each kind is its field names once and then
// all its values in one flat list, a record every `fields.length` values, so the page parses one
// array per kind instead of one per record. A variant names its product, and a barcode its
// variant, by position in the list before it: a number the page follows without an id lookup.
// The right is checked once for the whole answer instead of once per record, and the text is
// written straight from the statements.
#include <cmath>
#include <unordered_map>

#include "server/access/members.h"
#include "server/access/route_rights.h"
#include "server/api/route_answers.h"
#include "server/erp/erp_records.h"
#include "server/records/record_json.h"

namespace qz::erp {

namespace {

using api::RouteContext;
using http::Response;
using nlohmann::json;

// Json: a JSON field as the record lists give it (null when empty); Files: a list of names; Ref:
// the position of the record with this id in the kind written before, -1 when there is none.
enum class Kind { Text, Number, Json, Files, Ref };

struct Column {
  const char* name;    // the answer's field name
  const char* source;  // the stored column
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
       {{"id", "id"},
        {"item_number", "item_number"},
        {"name", "name"},
        {"short_name", "short_name"},
        {"sku", "sku"},
        {"internal_code", "internal_code"},
        {"type", "type"},
        {"status", "status"},
        {"tags", "tags", Kind::Json},
        {"images", "images", Kind::Files}}},
      {"variants",
       "erp_variants",
       "rowid",
       {{"id", "id"},
        {"product", "product_id", Kind::Ref},
        {"name", "name"},
        {"sku", "sku"},
        {"price", "price", Kind::Number},
        {"status", "status"},
        {"image", "image"}}},
      {"barcodes",
       "erp_barcodes",
       "rowid",
       {{"id", "id"},
        {"barcode", "barcode"},
        {"variant", "variant_id", Kind::Ref},
        {"pack_qty", "pack_qty", Kind::Number},
        {"pack_price", "pack_price", Kind::Number}}},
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

// Record id to its position in the answer's list.
using Positions = std::unordered_map<std::string, long long>;

void append_table(std::string& out, db::Connection& conn, const Table& t, const Positions& refs,
                  Positions* positions) {
  std::string select;
  out += "\"" + std::string(t.key) + "\":{\"fields\":[";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const char* sep = i ? "," : "";
    select += sep + std::string(t.columns[i].source);
    out += sep + std::string("\"") + t.columns[i].name + "\"";
  }
  out += "],\"values\":[";
  auto st = conn.prepare("SELECT " + select + " FROM " + t.collection + " ORDER BY " + t.order);
  bool first = true;
  long long row = 0;
  while (st.step()) {
    if (positions) positions->emplace(std::string(st.text_view(0)), row);
    ++row;
    for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) {
      if (!first) out.push_back(',');
      first = false;
      switch (t.columns[i].kind) {
        case Kind::Number:
          append_number(out, st, i);
          break;
        case Kind::Json:
        case Kind::Files:
          append_stored_json(out, st.text_view(i), t.columns[i].kind == Kind::Files);
          break;
        case Kind::Ref: {
          auto found = refs.find(std::string(st.text_view(i)));
          out += std::to_string(found == refs.end() ? -1 : found->second);
          break;
        }
        case Kind::Text:
          records::append_json_string(out, st.text_view(i));
      }
    }
  }
  out += "]}";
}

Response index(RouteContext& rc) {
  if (!access::may(rc, "erp.products.view") && !access::may(rc, "erp.pos.sell"))
    throw coded_error(403, "forbidden", "This needs the right erp.products.view or erp.pos.sell.");
  std::string out = "{";
  out.reserve(16 << 20);
  // Each kind is referred to by the one after it.
  const auto& kinds = tables();
  Positions previous;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    Positions current;
    if (k) out.push_back(',');
    append_table(out, rc.conn, kinds[k], previous, k + 1 < kinds.size() ? &current : nullptr);
    previous = std::move(current);
  }
  out.push_back('}');
  return Response{200, std::move(out), "application/json", {}, nullptr};
}

}  // namespace

void add_catalog_index_route(api::Routes& routes) {
  routes.add("GET", "/api/erp/catalog/index", api::TxMode::Read, index);
}

}  // namespace qz::erp
