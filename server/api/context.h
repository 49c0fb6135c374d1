// What every API handler shares: the store, the caller's identity, the body, and the writer.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>

#include "server/core/log.h"
#include "server/db/store.h"
#include "server/http/message.h"
#include "server/http/router.h"
#include "server/records/records.h"

namespace qz::api {

using http::Request;
using http::Response;
using nlohmann::json;

struct Uploaded {
  std::string field;     // form part name, modifiers included ("documents+")
  std::string filename;  // as the client named it
  std::string content_type;
  std::string data;
};

struct Body {
  json values = json::object();
  std::vector<Uploaded> files;
};

// JSON, multipart/form-data (plain parts, JSON-text parts, the SDK's "@jsonPayload") or
// url-encoded; throws ApiError 400 on malformed input.
Body parse_body(const Request& req);

// The auth record behind the request's token, or null; `strict` throws 401 for a token that is
// missing, malformed, expired or revoked.
json authenticate(const db::Store& store, const Request& req, bool strict);
records::Requester requester(const db::Store& store, const Request& req, const json& body);

// The collection named in the route, or 404.
const schema::Collection& collection_param(const schema::Schema& s, const Request& req);

// Record answer with `expand` and `fields` applied.
json present(db::Connection& conn, const schema::Schema& s, const schema::Collection& c,
             json record, const records::Requester& who, const Request& req);

std::string issue_token(const db::Store& store, const schema::Collection& c, const json& record);

// Runs `fn` on the writer's thread inside the shared transaction; an error answer (or an
// ApiError) rolls back only this request's savepoint. Resumes on the caller's executor.
template <class Fn>
boost::asio::awaitable<Response> run_write(db::Writer& writer, Fn fn) {
  namespace asio = boost::asio;
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(Response)>(
      [&writer](auto handler, Fn work) {
        auto ex = asio::get_associated_executor(handler);
        auto h = std::make_shared<decltype(handler)>(std::move(handler));
        auto result = std::make_shared<Response>();
        writer.submit(db::WriteJob{
            [work = std::move(work), result](db::WriteContext& ctx) mutable -> bool {
              try {
                *result = work(ctx);
              } catch (const ApiError& e) {
                *result = Response::error(e);
              } catch (const std::exception& e) {
                log::error(std::string("write failed: ") + e.what());
                *result = Response::error(ApiError(400, "Failed to save the changes."));
              }
              return result->status < 400;
            },
            [h, result, ex](bool committed) {
              if (!committed && result->status < 400)
                *result = Response::error(ApiError(500, "Failed to save the changes."));
              asio::post(ex, [h, result]() mutable { (*h)(std::move(*result)); });
            }});
      },
      asio::use_awaitable, std::move(fn));
}

// Route groups.
void add_health_routes(http::Router& r, db::Store& store);
void add_identify_routes(http::Router& r, db::Store& store);
void add_record_routes(http::Router& r, db::Store& store);
void add_auth_with_password_routes(http::Router& r, db::Store& store);
void add_auth_refresh_routes(http::Router& r, db::Store& store);
void add_auth_methods_routes(http::Router& r, db::Store& store);
void add_collection_routes(http::Router& r, db::Store& store);
void add_file_routes(http::Router& r, db::Store& store);
void add_batch_routes(http::Router& r, db::Store& store);

inline void add_all_routes(http::Router& r, db::Store& store) {
  add_health_routes(r, store);
  add_identify_routes(r, store);
  add_collection_routes(r, store);
  add_record_routes(r, store);
  add_auth_with_password_routes(r, store);
  add_auth_refresh_routes(r, store);
  add_auth_methods_routes(r, store);
  add_file_routes(r, store);
  add_batch_routes(r, store);
}

}  // namespace qz::api
