/*
 * Stores a new order for products or categories by numbering the listed records from 0. The
 * request's collection name is looked up in a fixed table that also gives the right it needs; then
 * the list's shape and the existence of each id are checked, and only then do the updates start.
 * Refusals are thrown as coded errors, so the helpers can stop the request from where they are.
 */
#include "server/catalogue/reorder.h"

#include <set>

#include "server/access/permissions.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/records/records.h"

namespace qz::catalogue {

namespace {

using http::Response;
using nlohmann::json;

struct Orderable {
  const char* collection;
  const char* right;
};

// Serves as the list of collections allowed here: a name outside it is refused before any SQL is
// built. A new entry needs a `sort_order` field, which `reorder` writes.
constexpr Orderable kOrderables[] = {{"products", "products.items.edit"},
                                     {"categories", "products.categories.edit"}};

// Answers null for an unknown name or a value that is not text; otherwise a pointer into the
// constant table, valid for the whole run.
const Orderable* orderable(const json& name) {
  if (!name.is_string()) return nullptr;
  for (const auto& o : kOrderables)
    if (name.get<std::string>() == o.collection) return &o;
  return nullptr;
}

std::vector<std::string> read_ids(const json& body) {
  // `contains` has to come first, since reading a missing key of a const object is undefined. A
  // missing list becomes null and is refused as not being an array.
  const json& ids = body.contains("ids") ? body["ids"] : json();
  if (!ids.is_array()) throw coded_error(400, "invalid_request", "Must be a list of ids.", "ids");
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    if (!id.is_string() || id.get<std::string>().empty())
      throw coded_error(400, "invalid_request", "Every id must be a non-empty text.", "ids");
    // A repeated id would be written twice and keep its last position: with a, b, a the record a
    // would get 0 and then 2.
    if (!seen.insert(id.get<std::string>()).second)
      throw coded_error(400, "duplicate_id", "An id is listed more than once.", "ids");
    out.push_back(id.get<std::string>());
  }
  return out;
}

Response reorder(api::RouteContext& rc) {
  // Has to precede `value`, which throws on anything but an object.
  api::require_object(rc.body);
  const Orderable* target = orderable(rc.body.value("collection", json()));
  if (!target)
    throw coded_error(400, "unknown_collection", "Only products and categories are reordered.",
                      "collection");
  if (!access::holds(rc.conn, rc.auth, target->right))
    throw coded_error(403, "forbidden", std::string("Reordering needs ") + target->right + ".");
  // An empty list passes: nothing is written and the answer's count is 0.
  std::vector<std::string> ids = read_ids(rc.body);

  auto s = rc.store.schema();
  const schema::Collection* c = s->find(target->collection);
  if (!c) throw coded_error(400, "unknown_collection", "No such collection.", "collection");
  // Every id is checked before the first write, so a refused order leaves no position behind.
  auto exists =
      rc.conn.prepare("SELECT 1 FROM " + db::quote_identifier(c->name) + " WHERE id = ? LIMIT 1");
  for (const auto& id : ids) {
    // One prepared statement serves all the ids, so it is reset before each new bind.
    exists.reset();
    exists.bind(1, id);
    if (!exists.step())
      throw coded_error(400, "unknown_id", "No " + c->name + " record " + id + ".", "ids");
  }
  const records::Requester root = records::server_requester();
  // The ids c, a, b give c 0, a 1 and b 2. Records not in the list keep the `sort_order` they had.
  for (std::size_t i = 0; i < ids.size(); ++i)
    records::update_record(*rc.write, rc.store, *s, *c, ids[i],
                           {{"sort_order", static_cast<long long>(i)}}, root);
  return Response::json(200, {{"ok", true}, {"count", ids.size()}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/catalogue/reorder", api::TxMode::Write, reorder);
}

}  // namespace qz::catalogue
