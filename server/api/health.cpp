/*
 * Registers a GET route that answers a fixed 200 body without asking for a sign-in or touching the
 * store.
 */
#include "server/api/context.h"

namespace qz::api {

void add_health_routes(http::Router& r, db::Store&) {
  r.add("GET", "/api/health", [](Request&) -> boost::asio::awaitable<Response> {
    co_return Response::json(
        200, {{"code", 200}, {"message", "API is healthy."}, {"data", json::object()}});
  });
}

}  // namespace qz::api
