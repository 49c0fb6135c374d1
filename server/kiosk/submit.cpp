#include <regex>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/kiosk/kiosk.h"
#include "server/records/records.h"

namespace qz::kiosk {

namespace {

using api::RouteContext;
using api::text_field;
using http::Response;
using nlohmann::json;

// What the kiosk may send of its order; the number and the approval are the server's and the
// till's.
constexpr const char* kSubmitted[] = {"items",      "total", "subtotal",
                                      "discount",   "tax",   "timestamp",
                                      "order_type", "note",  "applied_promotions"};

bool valid_client_id(const std::string& id) {
  static const std::regex shape("[A-Za-z0-9_-]{8,64}");
  return std::regex_match(id, shape);
}

Response submit(RouteContext& rc) {
  api::require_object(rc.body);
  std::string client_id = api::body_text(rc.body, "clientId");
  if (!valid_client_id(client_id))
    throw coded_error(400, "invalid_request", "8 to 64 characters of A-Z, a-z, 0-9, _ and -.",
                      "clientId");
  const json* sent = rc.body.contains("order") ? &rc.body["order"] : nullptr;
  if (!sent || !sent->is_object())
    throw coded_error(400, "invalid_request", "Must be an object.", "order");

  auto s = rc.store.schema();
  const auto& kiosk = *s->find("kiosk_orders");
  // The same submission again (its answer lost on the way): the order it made, once.
  auto st = rc.conn.prepare("SELECT id FROM kiosk_orders WHERE client_id = ? LIMIT 1");
  st.bind(1, client_id);
  if (st.step()) {
    auto stored = records::find_record(rc.conn, kiosk, st.text(0));
    return Response::json(
        200, {{"order", records::public_record(kiosk, *stored, records::server_requester())},
              {"duplicate", true}});
  }

  json fields = json::object();
  for (const char* key : kSubmitted)
    if (sent->contains(key)) fields[key] = (*sent)[key];
  fields["status"] = "pending";
  fields["client_id"] = client_id;
  // The collection's create rule judges the order as if it were sent on its own.
  records::Requester who = rc.requester();
  who.body = fields;
  json made = records::create_record(*rc.write, rc.store, *s, kiosk, fields, who).record;
  return Response::json(
      200, {{"order", records::public_record(kiosk, made, records::server_requester())},
            {"duplicate", false}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/kiosk/submit", api::TxMode::Write, submit);
}

}  // namespace qz::kiosk
