// A recipe is replaced as a whole in one transaction: a failure leaves the lines as they were
// instead of a half-written recipe. By `productId` it is the product's whole recipe (its
// variants' and add-ons' lines are stored with the product's id); by `ownerType` and `ownerId`
// it is one owner's lines alone, stored without a product.
#include <optional>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

bool known_owner_type(const std::string& type) {
  return type == "product" || type == "variant" || type == "supplement";
}

// The owner every line is written for in the owner form; none in the product form.
struct Owner {
  std::string type, id;
};

Response replace(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "products.items.edit");
  std::string product_id = body_text(rc.body, "productId");
  std::optional<Owner> owner;
  if (product_id.empty()) {
    owner = Owner{body_text(rc.body, "ownerType"), body_text(rc.body, "ownerId")};
    if (!known_owner_type(owner->type))
      throw coded_error(400, "invalid_owner", "Unknown owner type.", "ownerType");
    if (owner->id.empty())
      throw coded_error(400, "invalid_owner", "The recipe needs its owner.", "ownerId");
    // A variant lives inside its product's record; products and add-ons have their own.
    const char* owners = owner->type == "product"      ? "products"
                         : owner->type == "supplement" ? "supplements"
                                                       : nullptr;
    if (owners && !find(rc.conn, rc.store, owners, owner->id))
      throw coded_error(400, "unknown_owner", "No such owner.", "ownerId");
  } else if (!find(rc.conn, rc.store, "products", product_id)) {
    throw coded_error(400, "unknown_product", "No such product.", "productId");
  }
  const json links = rc.body.value("links", json::array());
  if (!links.is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "links");
  json wanted = json::array();
  for (const auto& link : links) {
    if (!link.is_object())
      throw coded_error(400, "invalid_request", "Each line is an object.", "links");
    std::string owner_type = owner ? owner->type : text_field(link, "ownerType");
    if (owner_type.empty()) owner_type = "product";
    if (!known_owner_type(owner_type))
      throw coded_error(400, "invalid_owner", "Unknown owner type.", "links");
    std::string owner_id = owner ? owner->id : text_field(link, "ownerId");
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
  auto st = rc.conn.prepare(owner ? "SELECT id FROM recipe_links WHERE owner_id = ?"
                                  : "SELECT id FROM recipe_links WHERE product_id = ?");
  st.bind(1, owner ? owner->id : product_id);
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
