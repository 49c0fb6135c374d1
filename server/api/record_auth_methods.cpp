/*
 * Tells a client which sign-in methods a collection offers. The answer is the same for every auth
 * collection: password with the email as identity is on, the rest is off.
 */
#include "server/api/context.h"

namespace qz::api {

namespace asio = boost::asio;

void add_auth_methods_routes(http::Router& r, db::Store& store) {
  r.add("GET", "/api/collections/{collection}/auth-methods",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          // A collection without sign-in answers 404, just as an unknown name does.
          if (!c.is_auth()) throw not_found();
          co_return Response::json(
              200, {{"password", {{"enabled", true}, {"identityFields", {"email"}}}},
                    {"oauth2", {{"enabled", false}, {"providers", json::array()}}},
                    {"mfa", {{"enabled", false}, {"duration", 0}}},
                    {"otp", {{"enabled", false}, {"duration", 0}}}});
        });
}

}  // namespace qz::api
