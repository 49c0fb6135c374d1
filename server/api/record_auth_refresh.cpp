/*
 * Trades a valid token for a new one and answers it with the current record, trimmed for that same
 * record as the caller.
 */
#include "server/api/context.h"

namespace qz::api {

namespace asio = boost::asio;

void add_auth_refresh_routes(http::Router& r, db::Store& store) {
  r.add("POST", "/api/collections/{collection}/auth-refresh",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          if (!c.is_auth()) throw not_found();
          // With `true` a missing or bad token ends the request with 401; domain routes pass
          // `false` and go on without a sign-in.
          json record = authenticate(store, req, true);
          // A valid token of another collection gets 403, a superuser's included.
          if (record.value("collectionId", "") != c.id)
            throw ApiError(
                403, "The request doesn't satisfy the collection requirements to authenticate.");
          records::Requester who;
          who.auth = record;
          json out = records::public_record(c, record, who);
          co_return Response::json(200,
                                   {{"token", issue_token(store, c, record)},
                                    {"record", present(store.reader(), *s, c, out, who, req)}});
        });
}

}  // namespace qz::api
