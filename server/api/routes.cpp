#include "server/api/routes.h"

#include <future>

namespace qz::api {

namespace asio = boost::asio;

records::Requester RouteContext::requester() const {
  return api::requester(store, request, body.is_object() ? body : json::object());
}

namespace {

struct Prepared {
  json body;
  json auth;
};

// Outside the coroutine: GCC 12 mishandles braced JSON temporaries and init-captures there.
Prepared prepare(const db::Store& store, const Request& req) {
  Prepared p;
  // A bad token counts as no sign-in: domain routes answer 403, never 401, which signs the
  // pages out mid-sale.
  p.auth = authenticate(store, req, false);
  // Malformed bodies reach the handler as null so that it answers its own error code.
  p.body = json::object();
  if (!req.body.empty()) {
    try {
      p.body = parse_body(req).values;
    } catch (const ApiError&) {
      p.body = nullptr;
    }
  }
  return p;
}

Response run_direct(const db::Store& store, const Request& req, const Prepared& p, TxMode mode,
                    const RouteHandler& handler) {
  db::Connection& conn = store.reader();
  bool in_tx = mode == TxMode::Read;
  try {
    if (in_tx) conn.exec("BEGIN");
    RouteContext rc{req, store, p.body, p.auth, req.client_ip, mode, conn, nullptr};
    Response out = handler(rc);
    if (in_tx) conn.exec("COMMIT");
    return out;
  } catch (...) {
    if (in_tx) {
      try {
        conn.exec("ROLLBACK");
      } catch (...) {
      }
    }
    throw;
  }
}

// The write's job. The sign-in and body move into it: a copy cost a copy of the auth record on
// every write.
auto write_job(const db::Store& store, const Request& req, Prepared p,
               std::shared_ptr<RouteHandler> handler) {
  return [&store, &req, p = std::move(p), handler = std::move(handler)](db::WriteContext& ctx) {
    RouteContext rc{req, store, p.body, p.auth, req.client_ip, TxMode::Write, ctx.conn, &ctx};
    return (*handler)(rc);
  };
}

}  // namespace

void write_now(const db::Store& store, const std::function<void(db::WriteContext&)>& fn) {
  std::promise<bool> done;
  std::string failure;
  const_cast<db::Store&>(store).writer().submit(
      db::WriteJob{[&](db::WriteContext& ctx) -> bool {
                     try {
                       fn(ctx);
                       return true;
                     } catch (const std::exception& e) {
                       failure = e.what();
                     }
                     return false;
                   },
                   [&](bool committed) { done.set_value(committed); }});
  if (!done.get_future().get())
    throw std::runtime_error(failure.empty() ? "the change was not saved" : failure);
}

void Routes::add(std::string method, std::string path, TxMode mode, RouteHandler handler) {
  db::Store* store = &store_;
  auto shared = std::make_shared<RouteHandler>(std::move(handler));
  router_.add(
      std::move(method), std::move(path),
      [store, shared, mode](Request& req) -> asio::awaitable<Response> {
        Prepared p = prepare(*store, req);
        if (mode != TxMode::Write) co_return run_direct(*store, req, p, mode, *shared);
        co_return co_await run_write(store->writer(), write_job(*store, req, std::move(p), shared));
      },
      // Reads may hash a PIN, build an archive or wait on a write of their own: they keep
      // a pool thread, not an I/O thread. Writes wait on the writer without a thread.
      mode == TxMode::Write ? http::Runs::Inline : http::Runs::OnPool);
}

}  // namespace qz::api
