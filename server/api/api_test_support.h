// Test-only: a data folder with every route registered, called without sockets.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <future>

#include "server/api/context.h"
#include "server/core/ids.h"

namespace qz::api::testing {

inline constexpr const char* kRootEmail = "root@quenzo.test";
inline constexpr const char* kRootPassword = "root-password-1";

// Each instance owns its folder, store and router, so tests share no data. A call builds the
// Request by hand, lets the router choose the handler and runs that coroutine to its end, so the
// test gets a finished Response.
class ApiHarness {
 public:
  ApiHarness()
      : dir_(std::filesystem::temp_directory_path() / ("qz-api-" + random_hex(6))),
        store_(std::make_unique<db::Store>(dir_)) {
    add_all_routes(router_, *store_);
  }
  // The store goes first, so its files are closed before the folder is removed.
  ~ApiHarness() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  db::Store& store() { return *store_; }
  http::Router& router() { return router_; }

  // `loopback` sets both the flag and a matching client address. The token is sent bare, without
  // "Bearer ", which the sign-in code accepts as well.
  Response call(const std::string& method, const std::string& target, const std::string& body = "",
                const std::string& token = "", bool loopback = true,
                const std::string& content_type = "application/json") {
    Request req;
    req.method = method;
    // "/api/collections?perPage=100" gives the path "/api/collections" and perPage=100. Without a
    // "?" q is npos, and substr returns the whole target.
    auto q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = http::parse_query(target.substr(q + 1));
    req.body = body;
    if (!body.empty()) req.headers["content-type"] = content_type;
    if (!token.empty()) req.headers["authorization"] = token;
    req.from_loopback = loopback;
    req.client_ip = loopback ? "127.0.0.1" : "192.168.1.20";
    const http::Route* route = router_.match(req);
    if (!route) return Response::error(not_found());
    boost::asio::io_context io;
    Response out;
    // The lambdas capture locals by reference, which works because io.run() below drives them
    // within this same frame.
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<Response> {
          try {
            co_return co_await route->handler(req);
          } catch (const ApiError& e) {
            co_return Response::error(e);
          }
        },
        [&](std::exception_ptr e, Response r) {
          // Anything but an ApiError comes out of io.run() and fails the test instead of turning
          // into a response.
          if (e) std::rethrow_exception(e);
          out = std::move(r);
        });
    io.run();
    return out;
  }

  // A wrong status is recorded but does not stop the test. A null body is sent as no body at all,
  // and an empty answer comes back as null.
  json call_json(const std::string& method, const std::string& target, const json& body = nullptr,
                 const std::string& token = "", int expected_status = 200) {
    Response r = call(method, target, body.is_null() ? "" : body.dump(), token);
    EXPECT_EQ(r.status, expected_status) << method << " " << target << ": " << r.body;
    return r.body.empty() ? json() : json::parse(r.body);
  }

  std::string superuser_token() {
    if (root_token_.empty()) {
      ensure_superuser();
      root_token_ = call_json("POST", "/api/collections/_superusers/auth-with-password",
                              {{"identity", kRootEmail}, {"password", kRootPassword}})["token"];
    }
    return root_token_;
  }

  // Writes the account straight through the writer, as a requester posing as a superuser, since no
  // token exists yet to call a route with. Blocking on the future keeps the captured locals alive
  // until the job has finished.
  void ensure_superuser() {
    auto s = store_->schema();
    records::Requester root;
    root.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
    std::promise<bool> done;
    store_->writer().submit({[&](db::WriteContext& ctx) {
                               auto st = ctx.conn.prepare("SELECT 1 FROM _superusers");
                               // Any existing superuser ends the job here, so a second call adds
                               // nothing.
                               if (st.step()) return true;
                               records::create_record(
                                   ctx, *store_, *s, *s->find(schema::kSuperusers),
                                   {{"email", kRootEmail}, {"password", kRootPassword}}, root);
                               return true;
                             },
                             [&](bool ok) { done.set_value(ok); }});
    ASSERT_TRUE(done.get_future().get());
  }

  json create_collection(const json& def) {
    return call_json("POST", "/api/collections", def, superuser_token());
  }

  // A base collection every caller may list, view, create, update and delete.
  json create_open_collection(const std::string& name, const json& fields) {
    return create_collection({{"name", name},
                              {"listRule", ""},
                              {"viewRule", ""},
                              {"createRule", ""},
                              {"updateRule", ""},
                              {"deleteRule", ""},
                              {"fields", fields}});
  }

 private:
  // Declared before the store because the constructor opens the store with this path.
  std::filesystem::path dir_;
  std::unique_ptr<db::Store> store_;
  http::Router router_;
  std::string root_token_;
};

}  // namespace qz::api::testing
