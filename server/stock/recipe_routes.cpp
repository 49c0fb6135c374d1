// A product's recipe is replaced as a whole in one transaction: a failure leaves the lines as
// they were instead of a half-written recipe.
#include "server/access/members.h"
#include "server/orders/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

using access::text_field;
using api::RouteContext;
using http::Response;
using orders::body_text;

Response replace(RouteContext& rc) {
  require_object(rc);
  require(rc, "products.items.edit");
  std::string product_id = body_text(rc.body, "productId");
  if (!find(rc.conn, rc.store, "products", product_id))
    throw coded_error(400, "unknown_product", "No such product.", "productId");
  const json links = rc.body.value("links", json::array());
  if (!links.is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "links");
  json wanted = json::array();
  for (const auto& link : links) {
    if (!link.is_object())
      throw coded_error(400, "invalid_request", "Each line is an object.", "links");
    std::string owner_type = text_field(link, "ownerType");
    if (owner_type.empty()) owner_type = "product";
    if (owner_type != "product" && owner_type != "variant" && owner_type != "supplement")
      throw coded_error(400, "invalid_owner", "Unknown owner type.", "links");
    std::string owner_id = text_field(link, "ownerId");
    if (owner_id.empty())
      throw coded_error(400, "invalid_owner", "A line needs its owner.", "links");
    std::string ingredient = text_field(link, "ingredientId");
    if (!find(rc.conn, rc.store, "ingredients", ingredient))
      throw coded_error(400, "unknown_ingredient", "A line names no known ingredient.", "links");
    auto qty = maybe_number(link.value("qty", json()));
    if (!qty || *qty <= 0)
      throw coded_error(400, "invalid_quantity", "Every quantity must be above 0.", "links");
    wanted.push_back({{"owner_type", owner_type},
                      {"owner_id", owner_id},
                      {"product_id", product_id},
                      {"ingredient_id", ingredient},
                      {"qty", *qty},
                      {"unit", text_field(link, "unit")}});
  }
  auto s = rc.store.schema();
  const auto& recipe = collection(rc.store, "recipe_links");
  const auto root = records::server_requester();
  auto st = rc.conn.prepare("SELECT id FROM recipe_links WHERE product_id = ?");
  st.bind(1, product_id);
  std::vector<std::string> old;
  while (st.step()) old.push_back(st.text(0));
  for (const auto& id : old) records::delete_record(*rc.write, rc.store, *s, recipe, id, root);
  json created = json::array();
  for (const auto& fields : wanted)
    created.push_back(records::public_record(
        recipe, records::create_record(*rc.write, rc.store, *s, recipe, fields, root).record,
        root));
  return Response::json(200, {{"links", created}});
}

}  // namespace

void add_recipe_routes(api::Routes& routes) {
  routes.add("POST", "/api/recipes/replace", api::TxMode::Write, replace);
}

}  // namespace qz::stock
