#include "server/api/context.h"
#include "server/auth/password.h"

namespace qz::api {

namespace asio = boost::asio;

namespace {
// Spent on unknown identities too, so timing does not tell which accounts exist.
const std::string& dummy_hash() {
  static const std::string hash = auth::hash_password("not-a-real-password");
  return hash;
}
}  // namespace

void add_auth_with_password_routes(http::Router& r, db::Store& store) {
  r.add("POST", "/api/collections/{collection}/auth-with-password",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          if (!c.is_auth()) throw not_found();
          // The host signs in as superuser over 127.0.0.1; nobody else needs to.
          if (c.name == schema::kSuperusers && !req.from_loopback) throw not_found();
          Body body = parse_body(req);
          std::string identity = body.values.value("identity", "");
          std::string password = body.values.value("password", "");
          json errors = json::object();
          if (identity.empty())
            errors["identity"] = field_error("validation_required", "Cannot be blank.");
          if (password.empty())
            errors["password"] = field_error("validation_required", "Cannot be blank.");
          if (!errors.empty())
            throw bad_request("An error occurred while validating the submitted data.", errors);

          auto& conn = store.reader();
          auto st = conn.prepare("SELECT * FROM " + db::quote_identifier(c.name) +
                                 " WHERE email = ? COLLATE NOCASE LIMIT 1");
          st.bind(1, identity);
          std::optional<json> record;
          if (st.step()) record = records::row_to_json(c, st);
          bool ok = auth::verify_password(password,
                                          record ? record->value("password", "") : dummy_hash());
          if (!record || !ok) throw bad_request("Failed to authenticate.");
          records::Requester who;
          who.auth = *record;
          json out = records::public_record(c, *record, who);
          co_return Response::json(200, {{"token", issue_token(store, c, *record)},
                                         {"record", present(conn, *s, c, out, who, req)}});
        });
}

}  // namespace qz::api
