// Domain routes: plain synchronous handlers over a parsed request, run in the transaction mode
// they chose at registration. Write routes share the single writer's transaction, so the record
// changes (and the hooks they trigger) commit together and reach realtime after the commit.
#pragma once

#include <functional>
#include <string>

#include "server/api/context.h"

namespace qz::api {

enum class TxMode { None, Read, Write };

struct RouteContext {
  const Request& request;
  const db::Store& store;
  json body;              // the parsed body: {} when none was sent, null when malformed
  json auth;              // a member or superuser record, or null
  std::string client_ip;  // as the socket saw it
  TxMode mode;
  // Read: the reader inside a read transaction. Write: the writer's connection. None: the reader.
  db::Connection& conn;
  db::WriteContext* write;  // set in Write mode only
  // The caller as the records layer sees it, for rule-checked reads and writes.
  records::Requester requester() const;
  bool superuser() const {
    return auth.is_object() && auth.value("collectionName", "") == schema::kSuperusers;
  }
};

// Answers a status and JSON; an ApiError thrown from the handler becomes its answer, and in
// Write mode any answer of 400 or above rolls the handler's changes back.
using RouteHandler = std::function<Response(RouteContext&)>;

// Runs `fn` as a write job of its own on the writer thread and waits for its commit; throws
// when it failed. For a refusal that must stay recorded although the route answers an error,
// which the route's own transaction would roll back.
void write_now(const db::Store& store, const std::function<void(db::WriteContext&)>& fn);

class Routes {
 public:
  Routes(http::Router& router, db::Store& store) : router_(router), store_(store) {}
  void add(std::string method, std::string path, TxMode mode, RouteHandler handler);

 private:
  http::Router& router_;
  db::Store& store_;
};

}  // namespace qz::api
